// The capture writer: keeps the last picture it wrote and writes a refresh only when it shows
// something new.
#include "recorders/capture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "machine/screen.h"
#include "recorders/png_writer.h"

namespace vpc {
namespace {

class CaptureWriter final : public MachineObserver {
 public:
  explicit CaptureWriter(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
      throw std::runtime_error(
          fmt::format("{}: cannot create the folder ({})", folder_.string(), error.message()));
    }
  }

  void on_refresh(Ticks t, const Display& display) override {
    if (display.mode != kModeGraphics) return;
    if (written_ > 0 && std::equal(display.pixels.begin(), display.pixels.end(), pixels_.begin()) &&
        std::equal(display.dac.begin(), display.dac.end(), dac_.begin())) {
      return;
    }
    std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
    std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
    const std::string name = fmt::format("{:06}-{:08}.png", written_, t / kTicksPerMs);
    write_indexed_png(folder_ / name, pixels_, kScreenWidth, kScreenHeight, dac_);
    ++written_;
  }

 private:
  std::filesystem::path folder_;
  int64_t written_ = 0;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
};

}  // namespace

std::unique_ptr<MachineObserver> make_capture_writer(const std::filesystem::path& folder) {
  return std::make_unique<CaptureWriter>(folder);
}

}  // namespace vpc
