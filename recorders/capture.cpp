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
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>

#include "machine/message.h"
#include "machine/screen.h"
#include "picture_queue.h"
#include "recorders/png_writer.h"
#include "timeline_cuts.h"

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

// What tells a picture from another after a load, when its pixels are no longer at hand.
uint64_t picture_digest(const Display& display) {
  const auto text = [](std::span<const uint8_t> bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  return std::hash<std::string_view>{}(text(display.pixels)) * 1'000'003u ^
         std::hash<std::string_view>{}(text(display.dac));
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
    if (display.mode != kModeGraphics || failed_ || stopped_) return;
    if (gone_back_) {
      // The last picture before the state is known by its digest only.
      const bool same = written_ > 0 && picture_digest(display) == last_digest_;
      gone_back_ = false;
      std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
      std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
      if (same) return;
    } else if (written_ > 0 &&
               std::equal(display.pixels.begin(), display.pixels.end(), pixels_.begin()) &&
               std::equal(display.dac.begin(), display.dac.end(), dac_.begin())) {
      return;
    }
    last_digest_ = picture_digest(display);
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

  // A load takes the capture back to the state: the pictures numbered from its count on are
  // removed (once every picture queued is written), and the next one is compared with the last
  // before the state.
  struct Mark final : ObserverMark {
    Mark(int64_t n, uint64_t digest, uint64_t taken)
        : written(n), last_digest(digest), when(taken) {}
    int64_t written;
    uint64_t last_digest;
    uint64_t when;
  };
  std::unique_ptr<ObserverMark> on_state_taken(Ticks) override {
    return std::make_unique<Mark>(written_, last_digest_, cuts_.now());
  }
  void on_state_loaded(Ticks, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t) override {
    const auto* at = dynamic_cast<const Mark*>(mark);
    if (at == nullptr || failed_ || stopped_) return;
    if (!cuts_.holds(at->when, static_cast<uint64_t>(at->written))) {
      // Its pictures before the state were written over by another timeline.
      stopped_ = true;
      print_message(fmt::format(
          "{}: the capture no longer holds the timeline of the loaded state; the rest of the run "
          "is not captured",
          folder_.string()));
      return;
    }
    cuts_.cut(static_cast<uint64_t>(at->written));
    queue_.drain();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (is_picture_name(name) && std::stoll(name.substr(0, 6)) >= at->written)
        std::filesystem::remove(entry.path(), error);
    }
    written_ = at->written;
    last_digest_ = at->last_digest;
    gone_back_ = true;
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
  uint64_t last_digest_ = 0;  // of the last picture written
  bool gone_back_ = false;    // a load came since the last refresh
  bool stopped_ = false;      // a load of a timeline the folder no longer holds
  TimelineCuts cuts_;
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
