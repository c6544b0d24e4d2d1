// Emulated time kept in step with the wall clock: each emulated moment has a wall time at which
// it is due, and the host sleeps until then. A host that has fallen far behind (a dragged
// window, a stopped process) starts afresh from now instead of racing to catch up. In slow
// motion an emulated second lasts longer on the wall clock; what happens at each emulated
// moment stays the same.
#pragma once
#include <chrono>
#include <ratio>

#include "machine/emulated_time.h"

namespace vpc {

using EmulatedDuration = std::chrono::duration<Ticks, std::ratio<1, kTicksPerSecond>>;

class WallClockPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kMaxLag{250};

  // The wall time at which emulated time t is due, given the wall time now. The first call ties
  // t to now; so does a call that finds now more than kMaxLag (of wall time) past the due time.
  Clock::time_point due(Ticks t, Clock::time_point now);
  // The next call ties its time to its wall time again (after a pause).
  void restart() { started_ = false; }
  // Emulated time t is due at `wall` (the clock went back to t: it goes on where it was).
  void rebase(Ticks t, Clock::time_point wall) {
    started_ = true;
    anchor_ticks_ = t;
    anchor_wall_ = wall;
  }
  // From emulated time t on, the emulated clock runs at `percent` of the wall clock's pace
  // (1 to 100); t stays due when it was, and the times after it follow the new pace.
  void set_speed(int percent, Ticks t);
  int speed() const { return speed_; }

 private:
  // The wall time from the anchor to t at the current pace.
  Clock::duration since_anchor(Ticks t) const;

  bool started_ = false;
  int speed_ = 100;
  Ticks anchor_ticks_ = 0;
  Clock::time_point anchor_wall_;
};

}  // namespace vpc
