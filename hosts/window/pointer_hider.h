// The mouse pointer over the window hides after a moment without moving, and comes back as
// soon as it moves, so it never sits on the picture during play.
#pragma once
#include <chrono>

namespace vpc {

class PointerHider {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kHideAfter{2000};

  explicit PointerHider(Clock::time_point now) : last_move_(now) {}
  void moved(Clock::time_point now) { last_move_ = now; }
  bool visible(Clock::time_point now) const { return now - last_move_ < kHideAfter; }

 private:
  Clock::time_point last_move_;
};

}  // namespace vpc
