// The page's pacing: one anchor of emulated and page time, moved only by a stall.
#include "web_pacer.h"

namespace vpc {

PaceStep PagePacer::step(Ticks t, double now_ms) {
  const double due = anchor_ms_ + ticks_to_ms(t - anchor_t_);
  if (!anchored_ || now_ms - due > kResyncMs) {
    anchored_ = true;
    anchor_t_ = t;
    anchor_ms_ = now_ms;
    return {0, true};
  }
  if (due > now_ms) return {due - now_ms, true};
  return {0, now_ms - due < kRefreshMs};
}

}  // namespace vpc
