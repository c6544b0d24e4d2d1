// Any bytes as a sprite file: whatever width and height its header claims, loading and placing
// it anywhere on or off the screen must never read or write outside the bank or the page.
#include <cstdint>

#include "fuzz/fuzz_folder.h"
#include "machine/machine.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/sprite_place.h"

// The first 6 bytes choose a position, a hit slot and the bank slot that is loaded and then
// placed (now and then a number outside the bank); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int16_t x = pk_fuzz::word_at(data, size, 0);
  const int16_t y = pk_fuzz::word_at(data, size, 2);
  const auto slot = static_cast<int16_t>(data[5] % kSpriteSlots);
  // One placement in eight names a number outside the bank (the game can reach 20 and more).
  const auto sprite = static_cast<int16_t>(data[4] % 8 == 0 ? kSpriteSlots + data[4] % 5 : slot);
  const size_t file_bytes = size - 6;
  pk_fuzz::write_bytes(pk_fuzz::scratch_folder() / "fuzz.img", data + 6, file_bytes);
  vpc::Machine machine(pk_fuzz::scratch_folder());
  vpc::MachineScope scope(machine);
  create_pages();
  try {
    load_sprite(slot, "fuzz.img", static_cast<uint16_t>(file_bytes));
    place_sprite(static_cast<int16_t>(data[4] % 60), sprite, x, y);
  } catch (const vpc::MachineStop&) {
    // A file shorter than 4 bytes plus its pixel block ends the run with its message.
  }
  release_sprites();
  release_pages();
  return 0;
}
