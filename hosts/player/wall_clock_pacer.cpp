// The pacer's anchor: one emulated time and the wall time it was due at; a change of pace
// moves the anchor to the moment of the change.
#include "player/wall_clock_pacer.h"

namespace vpc {

WallClockPacer::Clock::duration WallClockPacer::since_anchor(Ticks t) const {
  const auto real =
      std::chrono::duration_cast<Clock::duration>(EmulatedDuration(t - anchor_ticks_));
  return speed_ == 100 ? real : real * 100 / speed_;
}

WallClockPacer::Clock::time_point WallClockPacer::due(Ticks t, Clock::time_point now) {
  if (!started_ || now - (anchor_wall_ + since_anchor(t)) > kMaxLag) {
    started_ = true;
    anchor_ticks_ = t;
    anchor_wall_ = now;
  }
  return anchor_wall_ + since_anchor(t);
}

void WallClockPacer::set_speed(int percent, Ticks t) {
  if (started_) {
    anchor_wall_ += since_anchor(t);
    anchor_ticks_ = t;
  }
  speed_ = percent;
}

}  // namespace vpc
