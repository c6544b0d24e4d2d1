// The pacer's anchor: one emulated time and the wall time it was due at.
#include "player/wall_clock_pacer.h"

namespace vpc {

WallClockPacer::Clock::time_point WallClockPacer::due(Ticks t, Clock::time_point now) {
  const auto at = [&] {
    return anchor_wall_ +
           std::chrono::duration_cast<Clock::duration>(EmulatedDuration(t - anchor_ticks_));
  };
  if (!started_ || now - at() > kMaxLag) {
    started_ = true;
    anchor_ticks_ = t;
    anchor_wall_ = now;
  }
  return at();
}

}  // namespace vpc
