// Reading 256-colour PCX pictures into the screen or a page, with their palette.
#pragma once
#include <cstdint>

struct PcxHeader {
  uint8_t bytes[128];
};

void load_picture_to_screen(const char* name);
void load_picture_to_page(const char* name, int16_t n);
