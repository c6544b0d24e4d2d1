// The web host's parts that need no browser: the pacing against the page's clock and the inbox
// of the page's key events.
#include <gtest/gtest.h>

#include <vector>

#include "web_key_inbox.h"
#include "web_pacer.h"

namespace vpc {
namespace {

constexpr Ticks kRefresh = kRefreshTicks;
constexpr double kPeriodMs = 1000.0 / 70;

TEST(PagePacer, WaitsWhenEarlyShowsWhenSlightlyLateDropsWhenLaterAndReanchorsAfterAStall) {
  struct Step {
    Ticks t;
    double now_ms;
    PaceStep expected;
  };
  const Step steps[] = {
      {0, 1000, {0, true}},                                   // the first refresh anchors the clock
      {kRefresh, 1000, {kPeriodMs, true}},                    // early: wait for its time
      {2 * kRefresh, 1000 + 2 * kPeriodMs + 5, {0, true}},    // late by less than a refresh
      {3 * kRefresh, 1000 + 3 * kPeriodMs + 20, {0, false}},  // later: the picture is dropped
      {4 * kRefresh, 1000 + 4 * kPeriodMs + 200, {0, false}},  // time is kept, not stretched
      {5 * kRefresh, 1000 + 5 * kPeriodMs - 1, {1, true}},     // caught up again
      {6 * kRefresh, 1000 + 6 * kPeriodMs + 300, {0, true}},   // a stall: start afresh now
      {7 * kRefresh, 1000 + 6 * kPeriodMs + 300, {kPeriodMs, true}},
  };
  PagePacer pacer;
  for (const Step& step : steps) {
    const PaceStep got = pacer.step(step.t, step.now_ms);
    EXPECT_NEAR(got.sleep_ms, step.expected.sleep_ms, 1e-6) << step.t / kRefresh;
    EXPECT_EQ(got.present, step.expected.present) << step.t / kRefresh;
  }
}

TEST(PageKeyInbox, KeepsPressesAndReleasesInOrderAndLetsHeldKeysGoOnBlur) {
  constexpr PcKey kRight{0x4D, true};
  constexpr PcKey kAlt{0x38, false};
  constexpr PcKey kSpace{0x39, false};
  PageKeyInbox inbox;
  inbox.key(kRight, true);
  inbox.key(kRight, true);   // a repeat the page did not mark: ignored
  inbox.key(kSpace, false);  // released without a press (held before the page had focus)
  inbox.key(kAlt, true);
  inbox.key(kAlt, false);
  EXPECT_EQ(inbox.take(), (std::vector<PageKeyEvent>{{kRight, true}, {kAlt, true}, {kAlt, false}}));
  EXPECT_TRUE(inbox.take().empty());
  inbox.key(kSpace, true);
  inbox.release_all();
  inbox.release_all();
  EXPECT_EQ(inbox.take(),
            (std::vector<PageKeyEvent>{{kSpace, true}, {kRight, false}, {kSpace, false}}));
}

}  // namespace
}  // namespace vpc
