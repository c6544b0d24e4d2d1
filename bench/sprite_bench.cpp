// Placing a 48x48 sprite into the back page, wholly on the screen and cut at two edges, beside
// its floor: the same 48 rows copied whole by std::memcpy.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/sprite_place.h"

namespace {

constexpr int kSide = 48;
constexpr int16_t kSlot = 17;

void BM_PlaceSprite(benchmark::State& state) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pk-sprite-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // A figure with a transparent border and holes, as the hero's frames have.
  std::vector<uint8_t> file = {kSide, 0, kSide, 0};
  for (int v = 0; v < kSide; v++)
    for (int u = 0; u < kSide; u++)
      file.push_back(u < 6 || u > 41 || (u + v) % 9 == 0 ? 0 : static_cast<uint8_t>(16 + v));
  std::ofstream(dir / "bench.img", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  {
    vpc::Machine machine(dir);
    vpc::MachineScope scope(machine);
    create_pages();
    load_sprite(kSlot, "bench.img", static_cast<uint16_t>(file.size()));
    const int16_t x = static_cast<int16_t>(state.range(0));
    const int16_t y = static_cast<int16_t>(state.range(1));
    for (auto _ : state) {
      place_sprite(0, kSlot, x, y);
      benchmark::DoNotOptimize(pages[kBackPage][320 * 100 + 100]);
    }
    release_sprites();
    release_pages();
  }
  std::filesystem::remove_all(dir);
}

// Unclipped, then cut at the left and bottom edges.
BENCHMARK(BM_PlaceSprite)->Args({100, 80})->Args({-20, 170});

// The floor of a placement: 48 rows of 48 bytes copied into a 320-byte-wide page, no
// transparency looked at.
void BM_CopySpriteRows(benchmark::State& state) {
  std::vector<uint8_t> sprite(kSide * kSide, 7), page(kPageBytes);
  for (auto _ : state) {
    for (int v = 0; v < kSide; v++)
      std::memcpy(&page[320 * (80 + v) + 100], &sprite[kSide * v], kSide);
    benchmark::DoNotOptimize(page.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopySpriteRows);

}  // namespace
