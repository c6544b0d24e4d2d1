// The display's refresh periods are counted from the clock's epoch; one present in each.
#include "player/present_schedule.h"

namespace vpc {

int64_t PresentSchedule::slot(Clock::time_point t) const {
  return period_.count() > 0 ? t.time_since_epoch() / period_ : 0;
}

bool PresentSchedule::may_present(Clock::time_point due, Clock::time_point now) const {
  if (now - due > kLate) return false;
  return !any_ || period_.count() <= 0 || slot(now) > last_slot_;
}

void PresentSchedule::presented(Clock::time_point now) {
  any_ = true;
  last_slot_ = slot(now);
}

}  // namespace vpc
