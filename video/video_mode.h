// Switching between the 320x200 256-colour mode and the text mode through the BIOS.
#pragma once
#include <cstdint>

constexpr uint16_t kGraphicsMode = 0x13;
constexpr uint16_t kTextMode = 0x03;

void set_video_mode(uint16_t mode);
