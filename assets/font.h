// The 8x8 bitmap font "ENG.FNT" and text drawn with it into the back page.
#pragma once
#include <cstdint>

constexpr int kGlyphCount = 44;
constexpr int kGlyphBytes = 8;

extern uint8_t font_glyphs[kGlyphCount][kGlyphBytes];

void load_font();
void draw_glyph(int16_t x, int16_t y, const uint8_t* glyph, uint8_t colour);
void draw_char(int16_t x, int16_t y, char ch, uint8_t colour);
void draw_text(int16_t x, int16_t y, const char* text, uint8_t colour);
