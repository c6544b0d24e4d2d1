// Keeping emulated time in step with the wall clock: sleeping while ahead, catching up when a
// little behind, starting afresh when far behind.
#include <gtest/gtest.h>

#include <vector>

#include "player/wall_clock_pacer.h"

namespace vpc {
namespace {

using Clock = WallClockPacer::Clock;
using std::chrono::milliseconds;

struct PaceStep {
  int emulated_ms;
  int wall_ms;  // the wall clock when the host asks
  int due_ms;   // the wall time at which the emulated moment is due
  const char* what;
};

TEST(Pacer, FollowsTheWallClockAndResynchronisesWhenFarBehind) {
  const Clock::time_point start = Clock::time_point{} + std::chrono::hours(5);
  const std::vector<PaceStep> steps = {
      {100, 0, 0, "the first refresh ties the clocks together"},
      {1100, 400, 1000, "ahead: sleep until the emulated moment"},
      {1100, 1000, 1000, "on time"},
      {2100, 2200, 2000, "200 ms behind: due in the past, catch up without sleeping"},
      {3100, 3250, 3000, "exactly 250 ms behind still catches up"},
      {4100, 4400, 4400, "400 ms behind: start afresh from now"},
      {5100, 4500, 5400, "later moments count from the new start"},
  };
  WallClockPacer pacer;
  for (const PaceStep& step : steps) {
    const Clock::time_point due =
        pacer.due(step.emulated_ms * kTicksPerMs, start + milliseconds(step.wall_ms));
    EXPECT_EQ(due, start + milliseconds(step.due_ms)) << step.what;
  }
}

TEST(Pacer, AFractionalRefreshPeriodKeepsItsExactLength) {
  WallClockPacer pacer;
  const Clock::time_point start = Clock::time_point{} + std::chrono::hours(1);
  pacer.due(0, start);
  // 70 refreshes are exactly one second.
  EXPECT_EQ(pacer.due(refresh_time(70), start), start + std::chrono::seconds(1));
  EXPECT_EQ(pacer.due(refresh_time(1), start), start + std::chrono::nanoseconds(14'285'714));
}

}  // namespace
}  // namespace vpc
