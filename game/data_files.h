// Every file the game reads from its data folder, with the bytes it reads from each, so that a
// host can check the folder before the game starts instead of stopping halfway through.
#pragma once
#include <array>
#include <cstdint>

#include "video/sprite_files.h"

struct DataFile {
  const char* name;
  uint16_t bytes;
  // The game reads exactly this many bytes (a sprite file) rather than reading on; either way a
  // longer file is fine and a shorter one is a fault.
  bool read_exactly;
};

// The three pictures, the font, the sound effect and the sprite files.
constexpr int kDataFileCount = 5 + kSpriteFileCount;

extern const std::array<DataFile, kDataFileCount> data_files;
