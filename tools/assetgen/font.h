// The 8x8 bitmap font: A-Z, ".", "/", 0-9, "=", "-" and four blank glyphs, 8 bytes each.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace assetgen {

inline constexpr int glyph_count = 44;

// 352 bytes: glyph g is bytes 8g..8g+7, byte i is row i, bit 0x80 the leftmost pixel.
std::array<uint8_t, glyph_count * 8> font_bytes();

// The glyph number for a character, or -1 for one without a glyph.
int glyph_of(char c);

// Calls ink(px, py) for every ink pixel of a text laid out in 8-pixel cells, px and py
// counted from the text's top-left corner; characters without a glyph leave their cell empty.
template <class Ink>
void for_each_ink_pixel(std::string_view text, Ink ink) {
  const auto font = font_bytes();
  for (std::size_t k = 0; k < text.size(); ++k) {
    int glyph = glyph_of(text[k]);
    if (glyph < 0) continue;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        if (font[glyph * 8 + row] & (0x80 >> col)) ink(static_cast<int>(k) * 8 + col, row);
  }
}

}  // namespace assetgen
