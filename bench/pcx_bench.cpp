// Decoding a 320x200 PCX picture into a page: the stage set-up's two picture loads, on a
// made-up stage-like picture and on the game's own pictures ($PK_DATA_DIR, else build/data),
// the files bench/run also gives Pillow. Each load opens the file, reads and uploads the
// palette and decodes the pixel stream, as Pillow's open and load do.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/pcx.h"
#include "machine/machine.h"
#include "video/pages.h"

namespace {

// A stage-like picture: a sky of long runs above, busy ground below.
std::vector<uint8_t> stage_picture() {
  std::vector<uint8_t> bytes(128, 0);
  bytes[0] = 0x0A;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 8;
  bytes[8] = 319 & 0xFF;
  bytes[9] = 319 >> 8;
  bytes[10] = 199;
  bytes[65] = 1;
  bytes[66] = 320 & 0xFF;
  bytes[67] = 320 >> 8;
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320;) {
      uint8_t value = static_cast<uint8_t>(y < 120 ? y / 4 : (x * 7 + y * 13) & 0xFF);
      int run = 1;
      while (x + run < 320 && run < 63 && y < 120) run++;
      if (run == 1 && value < 0xC0) {
        bytes.push_back(value);
      } else {
        bytes.push_back(static_cast<uint8_t>(0xC0 | run));
        bytes.push_back(value);
      }
      x += run;
    }
  }
  bytes.push_back(0x0C);
  for (int i = 0; i < 768; i++) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

void BM_DecodePictureToPage(benchmark::State& state) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pk-pcx-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> file = stage_picture();
  std::ofstream(dir / "stage.pcx", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  {
    vpc::Machine machine(dir);
    vpc::MachineScope scope(machine);
    create_pages();
    for (auto _ : state) {
      load_picture_to_page("stage.pcx", kBackPage);
      benchmark::DoNotOptimize(pages[kBackPage][0]);
    }
    release_pages();
  }
  std::filesystem::remove_all(dir);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}

BENCHMARK(BM_DecodePictureToPage);

void BM_DecodeGamePicture(benchmark::State& state, const char* name) {
  const char* data = std::getenv("PK_DATA_DIR");
  vpc::Machine machine(data != nullptr ? data : "build/data");
  vpc::MachineScope scope(machine);
  create_pages();
  try {
    load_picture_to_page(name, kBackPage);
  } catch (const vpc::MachineStop& stop) {
    state.SkipWithError(stop.message.c_str());
  }
  for (auto _ : state) {
    load_picture_to_page(name, kBackPage);
    benchmark::DoNotOptimize(pages[kBackPage][0]);
  }
  release_pages();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}

BENCHMARK_CAPTURE(BM_DecodeGamePicture, stage, "stage.pcx");
BENCHMARK_CAPTURE(BM_DecodeGamePicture, stage1, "stage1.pcx");
BENCHMARK_CAPTURE(BM_DecodeGamePicture, logo, "logo.pcx");

}  // namespace
