// The game's keyboard handler, driven by bytes arriving at the virtual keyboard controller.
#include <gmock/gmock.h>

#include <set>

#include "input/keyboard.h"
#include "support/machine_fixture.h"

namespace {

using Keys = std::set<int>;

// Any nonzero entry counts as set, so tests that care about the exact value 1 read the tables
// directly.
Keys keys_set(const volatile uint8_t* table) {
  Keys keys;
  for (int k = 0; k < 128; k++)
    if (table[k]) keys.insert(k);
  return keys;
}

class KeyboardTest : public MachineTest {
 protected:
  // Each byte is one interrupt, delivered while the emulated clock moves on.
  void type(std::initializer_list<uint8_t> bytes) {
    // Every byte gets the same stamp, because the clock stands still until the advance below; a
    // list of bytes therefore falls due at once and is delivered in order.
    for (uint8_t b : bytes) machine.queue_key(machine.now(), b);
    machine.advance(vpc::kTicksPerMs);
  }
};

// The expected tables after the last byte: down holds the keys still held, pressed the keys
// latched by a make, which a later break does not clear.
struct HandlerCase {
  const char* name;
  std::vector<uint8_t> bytes;
  Keys down;
  Keys pressed;
};

// A break is the make code with bit 7 set: 0x22 | 0x80 = 0xA2. The handler gives 0xE0 no special
// meaning, so it releases key 0xE0 & 0x7F = 0x60 and the byte after it counts by itself.
const HandlerCase kHandlerCases[] = {
    {"fresh_make", {0x39}, {0x39}, {0x39}},
    {"auto_repeat", {0x4D, 0x4D, 0x4D}, {0x4D}, {0x4D}},
    {"break_keeps_the_latch", {0x22, 0xA2}, {}, {0x22}},
    {"break_for_a_key_not_down", {0x81}, {}, {}},
    {"two_keys_held", {0x4B, 0x38, 0xCB}, {0x38}, {0x4B, 0x38}},
    {"e0_is_a_break_of_key_60", {0x60, 0xE0}, {}, {0x60}},
    {"grey_right_is_the_keypad_entry", {0xE0, 0x4D}, {0x4D}, {0x4D}},
    {"right_alt_release_clears_alt", {0x38, 0xE0, 0xB8}, {}, {0x38}},
    {"press_again_after_release", {0x01, 0x81, 0x01}, {0x01}, {0x01}},
};

class HandlerTest : public KeyboardTest, public testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerTest, KeepsTheKeyTables) {
  install_keyboard();
  for (uint8_t b : GetParam().bytes) type({b});
  EXPECT_EQ(keys_set(key_down), GetParam().down);
  EXPECT_EQ(keys_set(key_pressed), GetParam().pressed);
  restore_keyboard();
}

INSTANTIATE_TEST_SUITE_P(Bytes, HandlerTest, testing::ValuesIn(kHandlerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, InstallClearsTheTablesAndRestorePutsTheOldVectorBack) {
  InterruptHandler bios = machine.vector(kKeyboardVector);
  install_keyboard();
  type({0x1E, 0x30});
  restore_keyboard();
  EXPECT_EQ(machine.vector(kKeyboardVector), bios);
  EXPECT_EQ(keys_set(key_down), (Keys{0x1E, 0x30}));  // restore leaves the tables alone

  // The tables still hold 0x1E and 0x30 here, so finding them empty below proves that installing
  // clears them.
  install_keyboard();
  EXPECT_EQ(saved_keyboard_vector, bios);
  EXPECT_EQ(machine.vector(kKeyboardVector), &keyboard_handler);
  EXPECT_EQ(keys_set(key_down), Keys{});
  EXPECT_EQ(keys_set(key_pressed), Keys{});
  restore_keyboard();
}

TEST_F(KeyboardTest, EveryInterruptIsAcknowledgedAndNoneReachesTheBios) {
  install_keyboard();
  // Without the acknowledge the second byte would wait for a later advance.
  type({0x1E, 0x9E, 0x1F});
  EXPECT_EQ(machine.queued_keys(), 0u);
  EXPECT_FALSE(machine.keyboard_in_service());
  EXPECT_TRUE(machine.interrupt_flag());
  EXPECT_EQ(machine.bios_keys_buffered(), 0u);
  restore_keyboard();
  // The same kind of bytes now reach the BIOS, which buffers one key for the make and none for the
  // break; this shows the zero above was the game handler's doing.
  type({0x1E, 0x9E});
  EXPECT_EQ(machine.bios_keys_buffered(), 1u);
}

TEST_F(KeyboardTest, KeyHeldAcrossInstallCountsOnlyFromItsNextMake) {
  install_keyboard();
  type({0x39});
  restore_keyboard();
  install_keyboard();
  EXPECT_EQ(key_down[0x39], 0);
  EXPECT_EQ(key_pressed[0x39], 0);
  type({0x39});  // the keyboard's auto-repeat of the held key
  EXPECT_EQ(key_down[0x39], 1);
  EXPECT_EQ(key_pressed[0x39], 1);
  restore_keyboard();
}

TEST_F(KeyboardTest, ClearedLatchNeedsAReleaseAndAFreshPress) {
  install_keyboard();
  type({0x39, 0x39});
  key_pressed[0x39] = 0;  // the game ends an attack
  // The key is still down, so these makes are repeats and must not set the latch again.
  type({0x39, 0x39});
  EXPECT_EQ(key_pressed[0x39], 0);
  // 0xB9 is the break of 0x39; it clears the down entry, so the next make is a fresh press.
  type({0xB9, 0x39});
  EXPECT_EQ(key_pressed[0x39], 1);
  restore_keyboard();
}

}  // namespace
