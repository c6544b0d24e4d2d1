// The 8x8 bitmap font: A-Z, ".", "/", 0-9, "=", "-" and four blank glyphs, 8 bytes each.
#pragma once
#include <array>
#include <cstdint>

namespace assetgen {

inline constexpr int glyph_count = 44;

// 352 bytes: glyph g is bytes 8g..8g+7, byte i is row i, bit 0x80 the leftmost pixel.
std::array<uint8_t, glyph_count * 8> font_bytes();

// The glyph number for a character, or -1 for one without a glyph.
int glyph_of(char c);

}  // namespace assetgen
