// Keyboard interrupts: when a queued byte reaches vector 9, gated by the interrupt flag and by
// the acknowledge of the previous interrupt, and timed by the clock's advances.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

struct Seen {
  Ticks at;
  uint8_t byte;
  bool flag;  // the interrupt flag inside the handler
};
std::vector<Seen> seen;
bool acknowledge = true;

void recording_handler() {
  Machine& m = current_machine();
  seen.push_back({m.now(), port_in(kPortKeyboardData), m.interrupt_flag()});
  if (acknowledge) port_out(kPortPicCommand, kEndOfInterrupt);
}

class KeyboardDelivery : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    acknowledge = true;
    machine.set_vector(kKeyboardVector, recording_handler);
  }
  Machine machine;
};

TEST_F(KeyboardDelivery, AByteInsideAWaitIsSeenInItAndOneAtItsEndIsNot) {
  const MachineScope scope(machine);
  machine.queue_key(30 * kTicksPerMs, 0x1E);
  machine.queue_key(50 * kTicksPerMs, 0x9E);
  wait_ms(50);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].at, 30 * kTicksPerMs);
  EXPECT_EQ(seen[0].byte, 0x1E);
  EXPECT_FALSE(seen[0].flag);             // the interrupt cleared it
  EXPECT_TRUE(machine.interrupt_flag());  // and IRET restored it
  wait_ms(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].at, 50 * kTicksPerMs);
}

TEST_F(KeyboardDelivery, NoSecondInterruptUntilTheFirstIsAcknowledged) {
  acknowledge = false;
  machine.queue_key(1 * kTicksPerMs, 0x1E);
  machine.queue_key(2 * kTicksPerMs, 0x9E);
  machine.advance(10 * kTicksPerMs);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(machine.keyboard_in_service());
  machine.out(kPortPicCommand, 0x61);  // a specific EOI for another line: not ours
  machine.advance(kTicksPerMs);
  EXPECT_EQ(seen.size(), 1u);
  machine.out(kPortPicCommand, kEndOfInterrupt);
  machine.advance(kTicksPerMs);
  ASSERT_EQ(seen.size(), 2u);
  // Held back, the byte arrives as soon as the next advance begins.
  EXPECT_EQ(seen[1].at, 11 * kTicksPerMs);
  EXPECT_EQ(seen[1].byte, 0x9E);
}

TEST_F(KeyboardDelivery, ClearedInterruptFlagHoldsBytesBack) {
  testing::EventLog log;
  machine.add_observer(&log);
  machine.set_interrupt_flag(false);
  machine.queue_key(kTicksPerMs, 0x39);
  machine.advance(5 * kTicksPerMs);
  EXPECT_TRUE(seen.empty());
  machine.set_interrupt_flag(true);
  machine.advance(0);
  EXPECT_TRUE(seen.empty()) << "an advance of nothing covers no time";
  machine.advance(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].at, 5 * kTicksPerMs);
  // The irq event keeps the byte's own stamp.
  EXPECT_EQ(log.lines.back(), "1 irq 57");
}

TEST_F(KeyboardDelivery, ARefreshComesBeforeAByteOfTheSameTime) {
  testing::EventLog log(true);
  machine.add_observer(&log);
  machine.queue_key(kRefreshTicks, 0x01);
  machine.advance(kRefreshTicks + 1);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 refresh", "14.286 refresh", "14.286 irq 1"}));
}

TEST_F(KeyboardDelivery, StampsNeverGoBackwards) {
  testing::EventLog log;
  machine.add_observer(&log);
  machine.queue_key(20 * kTicksPerMs, 0x10);
  machine.queue_key(5 * kTicksPerMs, 0x11);
  machine.advance(21 * kTicksPerMs);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"20 irq 16", "20 irq 17"}));
}

// A host that types a key at its fifth refresh, as a real keyboard might while the game waits,
// and lets emulated time pass refresh by refresh while nothing is queued.
class TypingHost : public Host {
 public:
  void refresh(Machine& machine, Ticks t) override {
    if (++refreshes == 5) {
      machine.queue_key(t, 0x1C);
      machine.queue_key(t, 0x9C);
    }
  }
  void idle(Machine& machine) override { machine.advance_through_refresh(); }
  int refreshes = 0;
};

void waits_for_a_key() {
  wait_ms(3);  // the key wait starts between two refreshes
  wait_key();
  wait_ms(20);
}

TEST(KeyWait, AKeyTypedWhileTheGameWaitsIsTakenAtItsStampAsItsReplayTakesIt) {
  TypingHost host;
  Machine typed(".", &host);
  testing::EventLog typed_log(true);
  typed.add_observer(&typed_log);
  EXPECT_EQ(run_program(typed, waits_for_a_key), 0);

  Machine replayed;  // no host: only the recorded bytes
  testing::EventLog replayed_log(true);
  replayed.add_observer(&replayed_log);
  replayed.queue_key(refresh_time(4), 0x1C);
  replayed.queue_key(refresh_time(4), 0x9C);
  EXPECT_EQ(run_program(replayed, waits_for_a_key), 0);

  EXPECT_EQ(typed_log.lines, replayed_log.lines);
  const std::vector<std::string> around_the_key(typed_log.lines.begin() + 5,
                                                typed_log.lines.begin() + 9);
  EXPECT_EQ(around_the_key, (std::vector<std::string>{"57.143 refresh", "57.143 irq 28",
                                                      "57.143 key", "57.143 wait 20"}));
}

}  // namespace
}  // namespace vpc
