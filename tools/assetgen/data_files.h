// The byte layouts of the game's data files: PCX pictures and sprites.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/assetgen/image.h"
#include "tools/assetgen/palette.h"

namespace assetgen {

// A 320x200 picture as 8-bit run-length PCX with its 256-colour palette at the end.
std::vector<uint8_t> encode_pcx(const Image& picture, const Palette& palette);
// Width and height as 16-bit little-endian values, then the pixel rows.
std::vector<uint8_t> encode_sprite(const Image& sprite);
// Throws std::runtime_error naming the path when the file cannot be written whole.
void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The palette entry as the game stores it in a PCX file: 8-bit, so that >> 2 gives v back.
constexpr uint8_t to_8bit(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace assetgen
