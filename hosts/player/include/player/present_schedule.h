// Which refreshes the window presents. Emulated time never waits for the screen: a refresh
// whose picture cannot be shown on time is skipped, and the newest picture goes up at a later
// refresh. At most one picture is presented in each refresh period of the display.
#pragma once
#include <chrono>
#include <cstdint>

namespace vpc {

class PresentSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  // A refresh more than this past its due time is late and presents nothing.
  static constexpr std::chrono::microseconds kLate{7143};  // half of 1/70 s

  // display_period: the display's refresh period; zero when unknown (no limit of its own).
  explicit PresentSchedule(Clock::duration display_period) : period_(display_period) {}

  // Whether a refresh due at `due` may present at `now`.
  bool may_present(Clock::time_point due, Clock::time_point now) const;
  // A picture was presented at `now`.
  void presented(Clock::time_point now);

 private:
  int64_t slot(Clock::time_point t) const;

  Clock::duration period_;
  bool any_ = false;
  int64_t last_slot_ = 0;
};

}  // namespace vpc
