// Placing a sprite into the back page: its whole rectangle goes into a hit slot, then the part
// on the screen is drawn with colour 0 transparent.
#pragma once
#include <cstdint>

struct HitRect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

constexpr int kHitSlots = 50;

extern HitRect hit_rects[kHitSlots];

void place_sprite(int16_t slot, int16_t sprite, int16_t x, int16_t y);
void blit_sprite(int16_t sprite, int16_t first_col, int16_t first_row, int16_t last_col,
                 int16_t last_row, const uint8_t* pixels, int16_t x, int16_t y, uint8_t* page);
