// The sprite bank: each slot holds a width, a height and a block of pixels read from its file.
#include "video/sprite_bank.h"

#include <cstdio>

#include "machine/services.h"
#include "machine/state_memory.h"
#include "video/sprite_files.h"

SpriteSize sprite_sizes[kSpriteSlots];
uint8_t* sprite_pixels[kSpriteSlots];
KEEP_IN_STATE(sprite_sizes);
KEEP_IN_STATE(sprite_pixels);

// Size of each slot's pixel block, kept so that a header promising more pixels than the block
// holds is never drawn from.
static uint16_t sprite_block_bytes[kSpriteSlots];

// A header whose width x height the block cannot hold, warned about once per slot: such a
// sprite is placed as an empty one (sprite_draw_size).
static bool sprite_header_warned[kSpriteSlots];
KEEP_IN_STATE(sprite_block_bytes);
KEEP_IN_STATE(sprite_header_warned);

static void warn_oversized_header(int16_t slot, const char* file_name) {
  char message[128];
  const SpriteSize size = sprite_sizes[slot];
  if (size.width <= 0 || size.height <= 0) return;
  if (int32_t{size.width} * size.height <= sprite_block_bytes[slot]) return;
  if (sprite_header_warned[slot]) return;
  sprite_header_warned[slot] = true;
  std::snprintf(message, sizeof message,
                "%s: sprite header says %dx%d, more than its %u pixel bytes; it is not drawn",
                file_name, size.width, size.height,
                static_cast<unsigned>(sprite_block_bytes[slot]));
  warn(message);
}

// The block size comes from the caller's file size; the 4-byte header is stored as it stands.
void load_sprite(int16_t slot, const char* file_name, uint16_t file_size) {
  uint16_t n = static_cast<uint16_t>(file_size - 4);
  sprite_pixels[slot] = static_cast<uint8_t*>(alloc_block(n));
  sprite_block_bytes[slot] = n;
  FileHandle file = open_file(file_name, "rb");
  require_file_size(file, file_size);
  read_block(&sprite_sizes[slot], 4, 1, file);
  read_block(sprite_pixels[slot], n, 1, file);
  close_file(file);
  warn_oversized_header(slot, file_name);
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
  if (size.width > 0 && size.height > 0 &&
      int32_t{size.width} * size.height > sprite_block_bytes[sprite])
    return {0, 0};
  return size;
}
