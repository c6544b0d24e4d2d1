// The 8x8 font read from "ENG.FNT" and text drawn with it into the back page.
#include "assets/font.h"

#include "machine/int16.h"
#include "machine/services.h"
#include "machine/state_memory.h"
#include "video/pages.h"

uint8_t font_glyphs[kGlyphCount][kGlyphBytes];
KEEP_IN_STATE(font_glyphs);

void load_font() {
  FileHandle file = open_file("ENG.FNT", "rb");
  read_block(font_glyphs, kGlyphCount * kGlyphBytes, 1, file);
  close_file(file);
}

// Bit 7 of each row byte is the leftmost pixel; clear bits leave the page as it is. There is
// no clipping, so a cell past column 319 runs on into the next row, but a pixel whose byte
// falls outside the page is dropped. A cell wholly inside the page, as the game's text always
// is, needs no test a pixel.
void draw_glyph(int16_t x, int16_t y, const uint8_t* glyph, uint8_t colour) {
  int first = kScreenWidth * y + x;
  int last = first + kScreenWidth * (kGlyphBytes - 1) + 7;
  if (first >= 0 && last < kPageBytes) {
    uint8_t* row = pages[kBackPage] + first;
    for (int i = 0; i < kGlyphBytes; i++, row += kScreenWidth) {
      for (int j = 0; j < 8; j++) {
        if (glyph[i] & (0x80 >> j)) row[j] = colour;
      }
    }
    return;
  }
  for (int i = 0; i < kGlyphBytes; i++) {
    for (int j = 0; j < 8; j++) {
      if (!(glyph[i] & (0x80 >> j))) continue;
      int index = kScreenWidth * (y + i) + x + j;
      if (index >= 0 && index < kPageBytes) pages[kBackPage][index] = colour;
    }
  }
}

// Characters are signed bytes: 0x80-0xFF fall in no range and draw nothing.
void draw_char(int16_t x, int16_t y, char ch, uint8_t colour) {
  int8_t c = static_cast<int8_t>(ch);
  if (c >= 'A' && c <= 'Z') draw_glyph(x, y, font_glyphs[c - 65], colour);
  if (c >= '.' && c <= '9') draw_glyph(x, y, font_glyphs[c - 20], colour);
  if (c == '=') draw_glyph(x, y, font_glyphs[38], colour);
  if (c == '-') draw_glyph(x, y, font_glyphs[39], colour);
}

// Every character takes an 8-pixel cell, drawn or not. The count is 8 bits and the length is
// taken again before each character; where the count would wrap past 255, the text ends.
void draw_text(int16_t x, int16_t y, const char* text, uint8_t colour) {
  uint8_t k = 0;
  while (k < string_length(text)) {
    draw_char(add16(x, 8 * k), y, text[k], colour);
    k++;
    if (k == 0) break;
  }
}
