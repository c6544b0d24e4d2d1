// The capture writer: keeps the last picture it wrote and writes a refresh only when it shows
// something new. The PNG files are encoded and written by a few worker threads. A folder that
// already holds pictures of a capture is refused: the new run's pictures would mix with the old
// ones past its own last number.
#include "recorders/capture.h"

#include <fmt/format.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "machine/screen.h"
#include "picture_queue.h"
#include "recorders/png_writer.h"

namespace vpc {
namespace {

// Enough workers to keep up with a headless run, leaving a core to the game.
unsigned worker_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
}

// A name the capture gives its pictures: NNNNNN-TTTTTTTT.png.
bool is_picture_name(const std::string& name) {
  constexpr std::string_view kPattern = "######-########.png";
  if (name.size() != kPattern.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kPattern[i] == '#' ? !digit : name[i] != kPattern[i]) return false;
  }
  return true;
}

size_t pictures_in(const std::filesystem::path& folder) {
  size_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (is_picture_name(entry->path().filename().string())) ++count;
  }
  return count;
}

// The failure of a picture as the run's end: no memory is the machine's fault (1), said in the
// terms of the picture that needed it; anything else is a failed write (5).
MachineStop picture_failure(const std::exception& fault, const std::filesystem::path& picture) {
  if (dynamic_cast<const std::bad_alloc*>(&fault) != nullptr)
    return MachineStop(ExitStatus::kFault,
                       fmt::format("{}: cannot write (out of memory)", picture.string()));
  if (dynamic_cast<const PngOutOfMemory*>(&fault) != nullptr)
    return MachineStop(ExitStatus::kFault, fault.what());
  return MachineStop(ExitStatus::kWriteFailed, fault.what());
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
    const size_t old_pictures = pictures_in(folder_);
    if (old_pictures > 0) {
      throw std::runtime_error(
          fmt::format("{}: holds {} picture{} of another capture; use an empty folder",
                      folder_.string(), old_pictures, old_pictures == 1 ? "" : "s"));
    }
  }

  void on_refresh(Ticks t, const Display& display) override {
    if (display.mode != kModeGraphics || failed_) return;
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
    } catch (const std::exception& fault) {
      failed_ = true;
      throw picture_failure(fault, folder_ / name);
    }
    ++written_;
  }

  // The pictures still queued are written before the run's status is settled. A failure
  // already told by on_refresh is not told again.
  void on_end(Ticks /*t*/) override {
    try {
      queue_.finish();
    } catch (const std::exception& fault) {
      if (failed_) return;
      failed_ = true;
      throw picture_failure(fault, folder_);
    }
  }

 private:
  std::filesystem::path folder_;
  int64_t written_ = 0;
  bool failed_ = false;  // a picture failed and the run was told
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
  PictureQueue queue_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_capture_writer(const std::filesystem::path& folder) {
  return std::make_unique<CaptureWriter>(folder);
}

}  // namespace vpc
