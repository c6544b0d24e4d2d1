// The collision test: strict comparisons on inclusive rectangles, so rectangles that share
// only an edge column or an edge row do not touch.
#include "game/collision.h"

#include "video/sprite_place.h"

// Slots past the end of the table are never tested.
int16_t find_hit(int16_t count) {
  const HitRect& hero = hit_rects[0];
  for (int16_t i = 1; i <= count && i < kHitSlots; i++) {
    const HitRect& r = hit_rects[i];
    if (r.right > hero.left && r.left < hero.right && r.bottom > hero.top && r.top < hero.bottom)
      return i;
  }
  return 0;
}
