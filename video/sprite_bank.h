// The sprite bank: 20 slots of a size and a pixel block, filled from the sprite files.
#pragma once
#include <cstdint>

struct SpriteSize {
  int16_t width;
  int16_t height;
};

constexpr int kSpriteSlots = 20;

extern SpriteSize sprite_sizes[kSpriteSlots];
extern uint8_t* sprite_pixels[kSpriteSlots];

void load_sprite(int16_t slot, const char* file_name, uint16_t file_size);
void load_hero_sprites();
void load_monster_sprites();
void release_sprites();

// The width and height that the placer uses for a bank number: the slot's header as it stands,
// except that a header whose width and height are both positive and whose width x height is
// more than the slot's pixel block holds gives 0 x 0 (an empty sprite), as does a number
// outside 0-19. A negative width or height stays: its rectangle is kept and nothing is drawn.
SpriteSize sprite_draw_size(int16_t sprite);
