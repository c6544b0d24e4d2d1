// Keeping emulated time in step with the wall clock: sleeping while ahead, catching up when a
// little behind, starting afresh when far behind; in slow motion, at a share of its pace.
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

TEST(Pacer, SlowMotionStretchesTheWallTimeBetweenMomentsAndKeepsTheLimitInWallTime) {
  const Clock::time_point start = Clock::time_point{} + std::chrono::hours(5);
  struct SpeedStep {
    int speed;  // set at this step's emulated moment before it is asked for; 0: unchanged
    int emulated_ms;
    int wall_ms;
    int due_ms;
    const char* what;
  };
  const std::vector<SpeedStep> steps = {
      {50, 100, 0, 0, "the first refresh ties the clocks together at half speed"},
      {0, 600, 200, 1000, "500 ms of emulated time take 1000 ms"},
      {0, 1100, 2100, 2000, "100 ms behind: catch up"},
      {0, 1600, 3250, 3000, "exactly 250 ms of wall time behind still catches up"},
      {0, 2100, 4300, 4300, "300 ms of wall time behind (150 ms emulated): start afresh"},
      {25, 2100, 4300, 4300, "a change keeps the moment of the change where it was"},
      {0, 2200, 4300, 4700, "100 ms emulated take 400 ms at a quarter"},
      {100, 2200, 4700, 4700, "back to full speed at the same moment"},
      {0, 2300, 4700, 4800, "and 100 ms take 100 ms again"},
      {75, 2300, 4800, 4800, "three quarters"},
      {0, 2600, 4800, 5200, "300 ms take 400 ms"},
  };
  WallClockPacer pacer;
  for (const SpeedStep& step : steps) {
    if (step.speed != 0) pacer.set_speed(step.speed, step.emulated_ms * kTicksPerMs);
    const Clock::time_point due =
        pacer.due(step.emulated_ms * kTicksPerMs, start + milliseconds(step.wall_ms));
    EXPECT_EQ(due, start + milliseconds(step.due_ms)) << step.what;
  }
  // A restart keeps the pace: the next moment is tied to its wall time, and the one after
  // follows at three quarters.
  pacer.restart();
  EXPECT_EQ(pacer.due(3000 * kTicksPerMs, start), start);
  EXPECT_EQ(pacer.due(3075 * kTicksPerMs, start), start + milliseconds(100));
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
