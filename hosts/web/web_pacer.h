// Emulated time in step with the page's clock, pictures dropped, never time: each refresh is due
// at its emulated time after the anchor. One that comes early waits for its time; one that
// comes late by less than a refresh is still shown; later ones are not shown at all, and the
// game keeps its speed. More than 250 ms behind (a hidden tab, a paused debugger) starts afresh
// from now instead of racing to catch up.
#pragma once
#include "machine/emulated_time.h"

namespace vpc {

struct PaceStep {
  double sleep_ms;  // wait this long first (the page gets on with its own work meanwhile)
  bool present;     // show this refresh's picture
  bool operator==(const PaceStep&) const = default;
};

class PagePacer {
 public:
  static constexpr double kResyncMs = 250;
  static constexpr double kRefreshMs = 1000.0 / 70;

  // What to do at the refresh of emulated time t when the page's clock reads now_ms.
  PaceStep step(Ticks t, double now_ms);

 private:
  bool anchored_ = false;
  Ticks anchor_t_ = 0;
  double anchor_ms_ = 0;
};

}  // namespace vpc
