// The headless run is read back from its capture folder (a picture's name holds the whole
// milliseconds of its refresh) and its WAV file's data chunk.
#include "core_runs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "window/xvfb_session.h"

namespace pk_test {
namespace fs = std::filesystem;

fs::path data_folder() {
  const char* data = std::getenv("PK_DATA_DIR");
  // The check comes before the return because building a path from a null pointer is undefined.
  if (data == nullptr) throw std::runtime_error("PK_DATA_DIR is not set (ctest sets it)");
  return data;
}

// Throws instead of handing back a front-end without a game, so callers can run the result at
// once; the bitmask choice is made before the load.
std::unique_ptr<Frontend> loaded_core(const fs::path& folder, bool bitmasks) {
  auto frontend = std::make_unique<Frontend>(core_path(), folder / "system");
  frontend->use_bitmasks(bitmasks);
  if (!frontend->load(data_folder())) throw std::runtime_error("the core did not load the game");
  return frontend;
}

namespace {

// The refresh whose time, in whole milliseconds, a capture's picture is named with.
int refresh_of_ms(long ms) {
  // Refresh r falls at r * 100 / 7 ms, cut to whole milliseconds, so this division can land one
  // short: 14 ms gives 98 / 100 = 0, and the loop steps to 1, since 100 / 7 = 14.
  int refresh = static_cast<int>(ms * 7 / 100);
  while (refresh * 100 / 7 < ms) ++refresh;
  return refresh;
}

// Walks the RIFF chunks from byte 12, after the file header; a missing file or one without a data
// chunk gives no samples.
std::vector<int16_t> wav_samples(const fs::path& wav) {
  std::ifstream in(wav, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    std::memcpy(&size, bytes.data() + at + 4, 4);
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      // The declared size is capped at the bytes present, so a truncated file cannot cause a read
      // past the end.
      std::vector<int16_t> samples(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
      return samples;
    }
    at += 8 + size;
  }
  return {};
}

}  // namespace

HeadlessRun run_headless(const Play& play, int refreshes, const fs::path& folder) {
  HeadlessRun run;
  const fs::path keys = folder / "play.keys";
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // program starts.
  std::ofstream(keys) << keyboard_script(play);
  const fs::path capture = folder / "capture";
  const fs::path wav = folder / "sound.wav";
  char until[32];
  std::snprintf(until, sizeof until, "%.5f", refreshes * 768000.0 / 53760);
  const char* binary = std::getenv("PK_BINARY");
  if (binary == nullptr) throw std::runtime_error("PK_BINARY is not set (ctest sets it)");
  const std::optional<int> status = vpc::testing::run(
      {binary, "--headless", "--data", data_folder().string(), "--keys", keys.string(), "--capture",
       capture.string(), "--wav", wav.string(), "--until", until},
      vpc::testing::environment_with({}), folder / "headless.log", std::chrono::seconds(60));
  // Exit status 3 is the one accepted here; any other, or none, becomes the fault.
  if (status != 3) {
    run.fault = "the headless run ended with " + (status ? std::to_string(*status) : "no status");
    return run;
  }
  for (const auto& entry : fs::directory_iterator(capture)) {
    const std::string name = entry.path().filename().string();
    const std::optional<vpc::testing::RgbImage> image = vpc::testing::read_png(entry.path());
    if (!image || image->width != kWidth || image->height != kHeight) {
      run.fault = "cannot read " + name;
      return run;
    }
    run.pictures[refresh_of_ms(std::stol(name.substr(7, 8)))] = image->rgb;
  }
  run.samples = wav_samples(wav);
  return run;
}

}  // namespace pk_test
