// The progress line of a headless video run.
#include "render_progress.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vpc {
namespace {

constexpr int kBarCells = 20;
constexpr double kShortestMeasure = 0.1;  // s of real time before a speed is shown
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string seconds_of(Ticks t) {
  return fmt::format("{:.1f} s", static_cast<double>(t) / kTicksPerSecond);
}

// Compares the machine's emulated time with a steady clock started at construction, so changes to
// the system's time cannot disturb the speed.
class RenderProgress final : public MachineObserver {
 public:
  RenderProgress(int fd, std::optional<Ticks> until)
      : fd_(fd), until_(until), start_(std::chrono::steady_clock::now()) {}

  void on_refresh(Ticks t, const Display& /*display*/) override {
    const auto now = std::chrono::steady_clock::now();
    // The first refresh draws at once; after that, refreshes less than 100 ms of real time after
    // the last drawing are skipped.
    if (drawn_ && now - last_drawn_ < kRedrawEvery) return;
    drawn_ = true;
    last_drawn_ = now;
    const double real = std::chrono::duration<double>(now - start_).count();
    // The carriage return goes back to the line's start, and the escape sequence erases to its
    // end, so a shorter line leaves no tail of a longer one.
    put("\r" + progress_line(t, until_, real) + "\x1b[K");
  }

  void on_end(Ticks /*t*/) override {
    if (drawn_) put("\r\x1b[K");
  }

 private:
  // A terminal that takes nothing is left be: the line is only a help.
  void put(const std::string& text) const {
    if (::write(fd_, text.data(), text.size()) < 0) return;
  }

  int fd_;
  std::optional<Ticks> until_;
  std::chrono::steady_clock::time_point start_;
  // Meaningful only once drawn_ is set.
  std::chrono::steady_clock::time_point last_drawn_;
  bool drawn_ = false;
};

}  // namespace

std::string progress_line(Ticks t, std::optional<Ticks> until, double real_seconds) {
  std::string line;
  const bool measured = real_seconds >= kShortestMeasure;
  const double speed = measured ? static_cast<double>(t) / kTicksPerSecond / real_seconds : 0;
  if (until && *until > 0) {
    // The clamp keeps both cell counts within 0 to 20 when t runs past the end; a negative count
    // cast to size_t would be huge.
    const double done = std::clamp(static_cast<double>(t) / static_cast<double>(*until), 0.0, 1.0);
    // Rounded down, so the last cell fills only at the end: 5 s of 20 s gives 0.25 * 20 = 5 cells.
    const int full = static_cast<int>(std::floor(done * kBarCells));
    line = "[" + std::string(static_cast<size_t>(full), '#') +
           std::string(static_cast<size_t>(kBarCells - full), '-') + "] " + seconds_of(t) + " of " +
           seconds_of(*until);
  } else {
    line = seconds_of(t);
  }
  if (!measured) return line;
  line += fmt::format("  {:.0f}x", speed);
  // At t = 0 the speed is 0 and cannot be divided by.
  if (until && speed > 0) {
    // Emulated time left over speed gives real seconds, rounded up: 150 s left at 2x is 75, shown
    // as 1:15.
    const double left = std::max(0.0, static_cast<double>(*until - t) / kTicksPerSecond / speed);
    const auto whole = static_cast<long long>(std::ceil(left));
    line += fmt::format("  {}:{:02} left", whole / 60, whole % 60);
  }
  return line;
}

std::unique_ptr<MachineObserver> make_render_progress(int fd, std::optional<Ticks> until) {
  if (::isatty(fd) != 1) return nullptr;
  return std::make_unique<RenderProgress>(fd, until);
}

}  // namespace vpc
