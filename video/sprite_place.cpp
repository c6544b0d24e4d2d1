// Placing a sprite: record its whole rectangle in a hit slot, clip it once to the screen, then
// copy the visible part into the back page with colour 0 transparent.
#include "video/sprite_place.h"

#include "machine/int16.h"
#include "machine/state_memory.h"
#include "video/pages.h"
#include "video/sprite_bank.h"

HitRect hit_rects[kHitSlots];
KEEP_IN_STATE(hit_rects);

// The clipped rectangle must lie inside the sprite and its image inside the screen. That
// always holds when first <= last, except where a 16-bit sum near the limits has wrapped; such
// a sprite is not drawn rather than drawn outside the page.
static bool blit_fits(SpriteSize size, int16_t first_col, int16_t first_row, int16_t last_col,
                      int16_t last_row, int16_t x, int16_t y) {
  return 0 <= first_col && first_col <= last_col && last_col < size.width && 0 <= first_row &&
         first_row <= last_row && last_row < size.height &&
         x + (last_col - first_col) < kScreenWidth && y + (last_row - first_row) < kScreenHeight;
}

void place_sprite(int16_t slot, int16_t sprite, int16_t x, int16_t y) {
  SpriteSize size = sprite_draw_size(sprite);
  int16_t w = size.width;
  int16_t h = size.height;
  // The whole rectangle, from the caller's position and before any clipping; a slot outside
  // the table records nothing, but the sprite is still drawn.
  if (slot >= 0 && slot < kHitSlots)
    hit_rects[slot] = {x, y, sub16(add16(x, w), 1), sub16(add16(y, h), 1)};

  int16_t first_col = 0;
  if (x < 0) first_col = word(-x);
  int16_t first_row = 0;
  if (y < 0) first_row = word(-y);

  int16_t last_col = sub16(w, 1);
  if (add16(x, last_col) > 319) last_col = sub16(319, x);
  int16_t last_row = sub16(h, 1);
  if (add16(y, last_row) > 199) last_row = sub16(199, y);

  int16_t left = x < 0 ? int16_t{0} : x;
  int16_t top = y < 0 ? int16_t{0} : y;
  if (blit_fits(size, first_col, first_row, last_col, last_row, left, top))
    blit_sprite(sprite, first_col, first_row, last_col, last_row, sprite_pixels[sprite], left, top,
                pages[kBackPage]);
}

// Walks both buffers forwards, a row at a time; each row starts 320 bytes further in the page
// and w bytes further in the sprite. A page byte under a 0 is written back as it was, so a row
// is one pass without a branch, which the compiler can do many bytes at a time.
void blit_sprite(int16_t sprite, int16_t first_col, int16_t first_row, int16_t last_col,
                 int16_t last_row, const uint8_t* pixels, int16_t x, int16_t y, uint8_t* page) {
  int cols = last_col - first_col + 1;
  int rows = last_row - first_row + 1;
  int w = sprite_sizes[sprite].width;
  const uint8_t* s = pixels + w * first_row + first_col;
  uint8_t* d = page + kScreenWidth * y + x;
  for (int row = 0; row < rows; row++) {
    for (int col = 0; col < cols; col++) d[col] = s[col] != 0 ? s[col] : d[col];
    s += w;
    d += kScreenWidth;
  }
}
