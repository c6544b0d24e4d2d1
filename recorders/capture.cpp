// The capture writer: keeps the last picture it wrote and writes a refresh only when it shows
// something new. The PNG files are encoded and written by a few worker threads.
#include "recorders/capture.h"

#include <fmt/format.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "machine/screen.h"
#include "picture_queue.h"

namespace vpc {
namespace {

// Enough workers to keep up with a headless run, leaving a core to the game.
unsigned worker_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

class CaptureWriter final : public MachineObserver {
 public:
  // The folder is made (if missing) and tried with a file of its own before the run starts.
  explicit CaptureWriter(std::filesystem::path folder)
      : folder_(std::move(folder)), queue_(worker_count()) {
    std::error_code error;
    if (std::filesystem::exists(folder_, error) && !std::filesystem::is_directory(folder_, error)) {
      throw std::runtime_error(fmt::format("{}: not a folder", folder_.string()));
    }
    std::filesystem::create_directories(folder_, error);
    if (error) {
      throw std::runtime_error(
          fmt::format("{}: cannot create the folder ({})", folder_.string(), error.message()));
    }
    std::string probe = (folder_ / ".palette-knight-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
      throw std::runtime_error(fmt::format("{}: cannot write in the folder ({})", folder_.string(),
                                           std::strerror(errno)));
    }
    ::close(fd);
    std::filesystem::remove(probe, error);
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
    try {
      queue_.submit(
          std::make_unique<CapturedPicture>(CapturedPicture{folder_ / name, pixels_, dac_}));
    } catch (const std::runtime_error& fault) {
      throw MachineStop(ExitStatus::kWriteFailed, fault.what());
    }
    ++written_;
  }

  // The pictures still queued are written before the run's status is settled.
  void on_end(Ticks /*t*/) override {
    try {
      queue_.finish();
    } catch (const std::runtime_error& fault) {
      throw MachineStop(ExitStatus::kWriteFailed, fault.what());
    }
  }

 private:
  std::filesystem::path folder_;
  int64_t written_ = 0;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
  PictureQueue queue_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_capture_writer(const std::filesystem::path& folder) {
  return std::make_unique<CaptureWriter>(folder);
}

}  // namespace vpc
