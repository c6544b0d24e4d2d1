// The BIOS keyboard: which bytes type a key, the buffer that wait_key reads, and a key wait
// that can never end.
#include <gtest/gtest.h>

#include "bios_keyboard.h"
#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

// Releases are the make code with bit 7 set, so 0x9E is the release of 0x1E and 0xCB that of 0x4B.
// The prefixes 0xE0 and 0xE1, Ctrl, the Shifts, Alt and the lock keys type nothing either.
TEST(BiosKeyboard, OnlyMakeCodesOfTypingKeysType) {
  const std::pair<uint8_t, bool> cases[] = {
      {0x1E, true},  {0x01, true},  {0x39, true},  {0x4B, true},  {0x48, true},  {0x1C, true},
      {0x9E, false}, {0xCB, false}, {0xE0, false}, {0xE1, false}, {0x1D, false}, {0x2A, false},
      {0x36, false}, {0x38, false}, {0x3A, false}, {0x45, false}, {0x46, false}, {0xB8, false},
  };
  for (auto [code, types] : cases) EXPECT_EQ(types_a_key(code), types) << std::hex << int(code);
}

// The loop offers 0x10 to 0x23, which is more than the buffer holds. Keys that find it full are
// lost, and the oldest stay: 0x10 still comes out first. That pop frees one place, which 0x30
// takes at the back.
TEST(BiosKeyboard, AFullBufferDropsFurtherKeys) {
  BiosKeyBuffer buffer;
  for (int i = 0; i < 20; ++i) buffer.take_scan_code(static_cast<uint8_t>(0x10 + i));
  EXPECT_EQ(buffer.size(), BiosKeyBuffer::kCapacity);
  EXPECT_EQ(buffer.pop(), 0x10);
  buffer.take_scan_code(0x30);
  std::vector<uint8_t> order;
  while (!buffer.empty()) order.push_back(buffer.pop());
  EXPECT_EQ(order.size(), BiosKeyBuffer::kCapacity);
  EXPECT_EQ(order.front(), 0x11);
  EXPECT_EQ(order.back(), 0x30);
}

// The handler is read through the vector before it is replaced, so putting it back must be
// recognised as the BIOS's own: the log tells the two settings apart. Both lines are at time 0
// because setting a vector takes no time.
TEST(BiosKeyboard, VectorNineStartsWithTheBiosHandlerAndSettingItIsReported) {
  Machine machine;
  testing::EventLog log;
  machine.add_observer(&log);
  EXPECT_EQ(machine.vector(kKeyboardVector), &Machine::bios_keyboard_handler);
  const MachineScope scope(machine);
  const InterruptHandler bios = get_interrupt_vector(kKeyboardVector);
  set_interrupt_vector(kKeyboardVector, [] {});
  set_interrupt_vector(kKeyboardVector, bios);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 vector-game 9", "0 vector-bios 9"}));
}

TEST(BiosKeyboard, WaitKeySkipsModifiersAndBreaksAndEndsAtTheTypedKey) {
  Machine machine;
  testing::EventLog log;
  machine.add_observer(&log);
  const MachineScope scope(machine);
  const uint8_t alt_then_release_then_right[] = {0x38, 0xB8, 0xE0, 0x4D};
  Ticks stamp = 100 * kTicksPerMs;
  // The stamp is raised before each use, so the four bytes arrive at 101, 102, 103 and 104 ms.
  // Only the last, 0x4D, types a key, which is why the wait ends at 104 ms.
  for (uint8_t byte : alt_then_release_then_right) machine.queue_key(stamp += kTicksPerMs, byte);
  wait_key();
  EXPECT_EQ(machine.now(), 104 * kTicksPerMs);
  EXPECT_EQ(log.lines.back(), "104 key");
  // The key that ends the wait is also taken out of the buffer, so it can't end the next wait too.
  EXPECT_EQ(machine.bios_keys_buffered(), 0u);
  EXPECT_FALSE(machine.keyboard_in_service());  // the BIOS acknowledged each one
}

TEST(BiosKeyboard, AKeyTypedBeforeWaitKeyEndsItAtOnce) {
  Machine machine;
  const MachineScope scope(machine);
  machine.queue_key(2 * kTicksPerMs, 0x1C);
  machine.queue_key(3 * kTicksPerMs, 0x9C);
  // The release at 3 ms adds nothing to the buffer, so one key is held after the 10 ms wait.
  wait_ms(10);
  EXPECT_EQ(machine.bios_keys_buffered(), 1u);
  machine.queue_key(20 * kTicksPerMs, 0x1E);
  wait_key();
  // A buffered key is taken without advancing the clock: the time stays at 10 ms and the key
  // stamped 20 ms is still queued.
  EXPECT_EQ(machine.now(), 10 * kTicksPerMs);
  EXPECT_EQ(machine.queued_keys(), 1u);
}

TEST(BiosKeyboard, WaitKeyWithNothingQueuedEndsTheRunWithStatus4) {
  Machine machine;
  try {
    machine.wait_key();
    FAIL() << "wait_key returned";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.status, 4);
    EXPECT_EQ(stop.message, kNoKeyLeftMessage);
  }
}

// A key is queued here, unlike in the test above, but it can never get in: either the interrupt
// flag is off, or the first byte's interrupt was never acknowledged. The stop has status 1, not 4,
// and its message says which.
TEST(BiosKeyboard, WaitKeyWithInterruptsBlockedIsADeadMachine) {
  struct Case {
    const char* what;
    bool clear_flag;
    InterruptHandler handler;
  };
  const Case cases[] = {
      {"disabled", true, &Machine::bios_keyboard_handler},
      {"unacknowledged", false, [] { port_in(kPortKeyboardData); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Machine machine;
    const MachineScope scope(machine);
    machine.set_vector(kKeyboardVector, c.handler);
    machine.queue_key(0, 0x38);  // to a blocking handler this one is delivered, unacknowledged
    machine.queue_key(kTicksPerMs, 0x1E);
    // Delivers the byte stamped 0 while interrupts are still on. Alt types nothing, so the BIOS
    // handler leaves the buffer empty for wait_key.
    machine.advance(1);
    if (c.clear_flag) machine.set_interrupt_flag(false);
    try {
      machine.wait_key();
      FAIL() << "wait_key returned";
    } catch (const MachineStop& stop) {
      EXPECT_EQ(stop.status, 1);
      EXPECT_NE(stop.message.find(c.what), std::string::npos) << stop.message;
    }
  }
}

}  // namespace
}  // namespace vpc
