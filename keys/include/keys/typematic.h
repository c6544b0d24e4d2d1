// The keyboard's own auto-repeat, as a PC keyboard does it: the most recently pressed key, while
// it is held, sends its make code again after a delay and then at a fixed rate. Times are
// emulated, so a recorded session replays with the same repeats.
#pragma once
#include <optional>

#include "keys/pc_keys.h"
#include "machine/emulated_time.h"

namespace vpc {

class TypematicRepeat {
 public:
  static constexpr Ticks kDelay = 500 * kTicksPerMs;
  static constexpr Ticks kPeriod = 33 * kTicksPerMs;

  // A key goes down at t: it becomes the repeating key, replacing any other.
  void press(PcKey key, Ticks t);
  // A key comes up: repeats stop if it was the repeating key. Releasing another key leaves the
  // repeat alone; a key held from before does not take it back, as on a real keyboard.
  void release(PcKey key);
  // The repeating key if a repeat has fallen due at or before t; each call takes one repeat.
  std::optional<PcKey> take_due(Ticks t);
  // A key is repeating, or will once its delay is over.
  bool holding() const { return key_.has_value(); }

 private:
  std::optional<PcKey> key_;
  Ticks next_due_ = 0;
};

}  // namespace vpc
