// The sprite bank: each slot holds a width, a height and a block of pixels read from its file.
#include "video/sprite_bank.h"

#include <iterator>

#include "machine/services.h"

SpriteSize sprite_sizes[kSpriteSlots];
uint8_t* sprite_pixels[kSpriteSlots];

// Size of each slot's pixel block, kept so that a header promising more pixels than the block
// holds is never drawn from.
static uint16_t sprite_block_bytes[kSpriteSlots];

struct SpriteFile {
  int16_t slot;
  const char* name;
  uint16_t file_size;
};

// Every sprite file, in loading order: the hero's walk and attack poses, then the monster's.
static const SpriteFile sprite_files[] = {
    {0, "hero01.img", 1540},  {1, "hero02.img", 2308},  {2, "hero03.img", 2308},
    {3, "hero04.img", 1732},  {4, "hero05.img", 1732},  {5, "hero06.img", 1732},
    {6, "hero07.img", 2116},  {7, "hero08.img", 2292},  {8, "hero09.img", 2084},
    {9, "hero10.img", 2292},  {10, "hero11.img", 2692}, {11, "hero12.img", 2308},
    {12, "mons01.img", 2644}, {13, "mons02.img", 2644}, {14, "mons03.img", 2644},
    {15, "mons04.img", 2644}, {16, "mons05.img", 3124},
};

constexpr int kFirstMonsterFile = 12;
constexpr int kSpriteFileCount = static_cast<int>(std::size(sprite_files));

// The block size comes from the caller's file size; the 4-byte header is stored as it stands.
void load_sprite(int16_t slot, const char* file_name, uint16_t file_size) {
  uint16_t n = static_cast<uint16_t>(file_size - 4);
  sprite_pixels[slot] = static_cast<uint8_t*>(alloc_block(n));
  sprite_block_bytes[slot] = n;
  FileHandle file = open_file(file_name, "rb");
  read_block(&sprite_sizes[slot], 4, 1, file);
  read_block(sprite_pixels[slot], n, 1, file);
  close_file(file);
}

void load_hero_sprites() {
  for (int i = 0; i < kFirstMonsterFile; i++)
    load_sprite(sprite_files[i].slot, sprite_files[i].name, sprite_files[i].file_size);
}

void load_monster_sprites() {
  for (int i = kFirstMonsterFile; i < kSpriteFileCount; i++)
    load_sprite(sprite_files[i].slot, sprite_files[i].name, sprite_files[i].file_size);
}

void release_sprites() {
  for (int slot = 0; slot < kSpriteSlots; slot++) {
    if (sprite_pixels[slot]) free_block(sprite_pixels[slot]);
    sprite_pixels[slot] = nullptr;
    sprite_block_bytes[slot] = 0;
  }
}

SpriteSize sprite_draw_size(int16_t sprite) {
  if (sprite < 0 || sprite >= kSpriteSlots) return {0, 0};
  SpriteSize size = sprite_sizes[sprite];
  if (size.width < 0 || size.height < 0) return {0, 0};
  if (int32_t{size.width} * size.height > sprite_block_bytes[sprite]) return {0, 0};
  return size;
}
