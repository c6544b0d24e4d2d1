// Switching between the 320x200 256-colour mode and the text mode through the BIOS.
#pragma once
#include <cstdint>

#include "machine/screen.h"  // kModeGraphics, kModeText

void set_video_mode(uint16_t mode);
