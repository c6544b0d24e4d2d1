// Decoding a PCX picture into a page: the stage set-up's two picture loads, on a made-up
// stage-like picture and on the pictures of $PK_DATA_DIR (else build/data): the game's own,
// and the fixtures bench/run.py writes beside them (noise.pcx, mostly literal bytes; tiny.pcx,
// one pixel, for the fixed cost of a call), the files it also gives Pillow. Each load opens the
// file, reads and uploads the palette and decodes the pixel stream, as Pillow's open and load
// do. Beside each, its floor: a plain loop that reads the whole file at once and decodes it
// from memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

std::filesystem::path picture_dir() {
  const char* dir = std::getenv("PK_DATA_DIR");
  return dir != nullptr ? dir : "build/data";
}

// The game's decoder, load_picture_to_page, on a picture of the folder.
void BM_DecodePicture(benchmark::State& state, const char* name) {
  vpc::Machine machine(picture_dir());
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

constexpr int kHeader = 128;
constexpr int kPalette = 768;
std::array<uint8_t, 1 << 17> file_bytes;
std::array<uint8_t, kPalette> plain_palette;

// The same work as load_picture_to_page with nothing in between: one open, read and close of
// the whole file, the palette shifted to six bits, then the run-length stream from memory into
// rows 0 to y_max of x_max + 1 values (runs spill into the next row, as the game's do). False
// when the file cannot be read whole.
bool plain_decode(const char* path, uint8_t* target) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  const ssize_t size = ::read(fd, file_bytes.data(), file_bytes.size());
  ::close(fd);
  if (size < kHeader + kPalette || size == static_cast<ssize_t>(file_bytes.size())) return false;
  const uint8_t* header = file_bytes.data();
  const uint8_t* palette = file_bytes.data() + size - kPalette;
  for (int i = 0; i < kPalette; i++) plain_palette[i] = palette[i] >> 2;
  const int last_col = std::min(header[8] | header[9] << 8, 320);
  const int last_row = std::min(header[10] | header[11] << 8, 199);
  const uint8_t* in = header + kHeader;
  int col = 0;
  int row = 0;
  while (row <= last_row && in < palette) {
    const uint8_t code = *in++;
    const int index = kScreenWidth * row + col;
    if ((code & 0xC0) == 0xC0) {
      const int count = code & 0x3F;
      const uint8_t value = in < palette ? *in++ : 0;
      const int stored = std::min(count, kPageBytes - index);
      if (stored > 0) std::memset(target + index, value, static_cast<size_t>(stored));
      col += count;
    } else {
      if (index < kPageBytes) target[index] = code;
      col++;
    }
    if (col > last_col) {
      col = 0;
      row++;
    }
  }
  return true;
}

// The floor of BM_DecodePicture on the same file, checked first to give the game's pixels.
void BM_PlainPcxLoop(benchmark::State& state, const char* name) {
  const std::string path = (picture_dir() / name).string();
  std::vector<uint8_t> game_page(kPageBytes);
  std::vector<uint8_t> plain_page(kPageBytes);
  {
    vpc::Machine machine(picture_dir());
    vpc::MachineScope scope(machine);
    create_pages();
    try {
      load_picture_to_page(name, kBackPage);
      std::copy(pages[kBackPage], pages[kBackPage] + kPageBytes, game_page.begin());
    } catch (const vpc::MachineStop& stop) {
      state.SkipWithError(stop.message.c_str());
    }
    std::copy(pages[kBackPage], pages[kBackPage] + kPageBytes, plain_page.begin());
    release_pages();
  }
  if (state.error_occurred()) return;
  if (!plain_decode(path.c_str(), plain_page.data()) || plain_page != game_page) {
    state.SkipWithError("the plain loop does not give the game's pixels");
    return;
  }
  for (auto _ : state) {
    plain_decode(path.c_str(), plain_page.data());
    benchmark::DoNotOptimize(plain_page.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
}

BENCHMARK_CAPTURE(BM_DecodePicture, stage, "stage.pcx");
BENCHMARK_CAPTURE(BM_DecodePicture, stage1, "stage1.pcx");
BENCHMARK_CAPTURE(BM_DecodePicture, logo, "logo.pcx");
BENCHMARK_CAPTURE(BM_DecodePicture, noise, "noise.pcx");
BENCHMARK_CAPTURE(BM_DecodePicture, tiny, "tiny.pcx");
BENCHMARK_CAPTURE(BM_PlainPcxLoop, stage, "stage.pcx");
BENCHMARK_CAPTURE(BM_PlainPcxLoop, stage1, "stage1.pcx");
BENCHMARK_CAPTURE(BM_PlainPcxLoop, logo, "logo.pcx");
BENCHMARK_CAPTURE(BM_PlainPcxLoop, noise, "noise.pcx");
BENCHMARK_CAPTURE(BM_PlainPcxLoop, tiny, "tiny.pcx");

}  // namespace
