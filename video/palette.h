// The 256-colour palette (red, green, blue, 0-63 each) and its upload to the VGA DAC.
#pragma once
#include <cstdint>

constexpr int kPaletteBytes = 768;

extern uint8_t palette[kPaletteBytes];

void set_palette(const uint8_t* colours);
