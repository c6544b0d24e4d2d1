// The emulated clock: what each operation costs, where refreshes fall, and --until.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

// A whole palette is 256 colours of 3 bytes, or 768 data writes. Each costs kDacWriteTicks and
// together they make exactly kRefreshTicks, so after 767 the clock is one write short.
TEST(Clock, A768ByteUploadTakesOneRefreshAndOtherPortsCostNothing) {
  Machine machine;
  testing::EventLog log(true);
  machine.add_observer(&log);
  machine.out(kPortDacWriteIndex, 0);
  machine.out(kPortSpeakerControl, 0);
  machine.out(0x3C7, 0);
  machine.bios_video(0x0013);
  EXPECT_EQ(machine.now(), 0);
  for (int i = 0; i < 767; ++i) machine.out(kPortDacData, 1);
  EXPECT_EQ(machine.now(), kRefreshTicks - kDacWriteTicks);
  machine.out(kPortDacData, 1);
  EXPECT_EQ(machine.now(), kRefreshTicks);
  // Refresh 1 falls at the end of the upload, so it is the next advance's.
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "0 refresh"), 1);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "14.286 refresh"), 0);
}

// Refresh n falls at n * 1000 / 70 ms: 0, 14.286, 28.571, 42.857. The next, at 57.143, is beyond
// the 51 ms played. The refresh at 0 is logged after the wait, since it takes an advance to bring
// it.
TEST(Clock, WaitMsReportsThenAdvancesAndRefreshesFallAtSeventiethsOfASecond) {
  Machine machine;
  testing::EventLog log(true);
  machine.add_observer(&log);
  machine.wait_ms(50);
  machine.wait_ms(1);
  EXPECT_EQ(machine.now(), 51 * kTicksPerMs);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 wait 50", "0 refresh", "14.286 refresh",
                                                 "28.571 refresh", "42.857 refresh", "50 wait 1"}));
}

TEST(Clock, UntilStopsAtItsTimeAfterTheEventsBeforeIt) {
  Machine machine;
  testing::EventLog log(true);
  machine.add_observer(&log);
  // The limit is about 14.286 ms, so the second wait, from 10 to 20 ms, is cut there. The refresh
  // due at that very moment is not reported.
  machine.set_until(kRefreshTicks);
  machine.wait_ms(10);
  try {
    machine.wait_ms(10);
    FAIL() << "the run went past --until";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.status, 3);
  }
  EXPECT_EQ(machine.now(), kRefreshTicks);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 wait 10", "0 refresh", "10 wait 10"}));
}

// The limit is exclusive: 19 ms passes, and the wait that reaches 20 ms stops though it doesn't go
// beyond it.
TEST(Clock, AnAdvanceEndingExactlyAtUntilStops) {
  Machine machine;
  machine.set_until(20 * kTicksPerMs);
  machine.wait_ms(19);
  EXPECT_THROW(machine.wait_ms(1), MachineStop);
  EXPECT_EQ(machine.now(), 20 * kTicksPerMs);
}

}  // namespace
}  // namespace vpc
