// Any bytes as a sprite file: whatever width and height its header claims, loading and placing
// it anywhere on or off the screen must never read or write outside the bank or the page.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/machine.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/sprite_place.h"

namespace {

const std::filesystem::path& fuzz_dir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pk-sprite-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(fuzz_dir()); });
    return path;
  }();
  return dir;
}

int16_t word_at(const uint8_t* data, size_t size, size_t offset) {
  if (offset + 1 >= size) return 0;
  return static_cast<int16_t>(data[offset] | data[offset + 1] << 8);
}

}  // namespace

// The first 6 bytes choose a position and a sprite number; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int16_t x = word_at(data, size, 0);
  const int16_t y = word_at(data, size, 2);
  const int16_t sprite = static_cast<int16_t>(data[4] % 24);
  const size_t file_bytes = size - 6;
  std::ofstream(fuzz_dir() / "fuzz.img", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 6), static_cast<std::streamsize>(file_bytes));
  vpc::Machine machine(fuzz_dir());
  vpc::MachineScope scope(machine);
  create_pages();
  try {
    load_sprite(static_cast<int16_t>(data[5] % kSpriteSlots), "fuzz.img",
                static_cast<uint16_t>(file_bytes));
    place_sprite(static_cast<int16_t>(data[5] % 60), sprite, x, y);
  } catch (const vpc::MachineStop&) {
    // A file shorter than 4 bytes plus its pixel block ends the run with its message.
  }
  release_sprites();
  release_pages();
  return 0;
}
