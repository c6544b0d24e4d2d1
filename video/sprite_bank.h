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

// The width and height that the placer may draw for a bank number: the slot's header when it
// is not negative and width x height fits the slot's pixel block, else 0 x 0 (an empty
// sprite). A number outside 0-19 is empty too.
SpriteSize sprite_draw_size(int16_t sprite);
