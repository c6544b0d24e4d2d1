// SDL's scancodes as the key table's USB HID usage ids: the real keyboard of the window sends
// set 1 make and break bytes, E0 on the grey keys, nothing for the host's keys, and what the key
// names of keyboard scripts send.
#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "keys/pc_keys.h"

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;

// One row of the table below: a key and the bytes it must send when pressed and when let go. In
// each row the release is the make with 0x80 added to its last byte, and an E0 prefix stays as it
// is: 0x1E gives 0x9E, E0 38 gives E0 B8.
struct KeyCase {
  SDL_Scancode scancode;
  Bytes make;
  Bytes release;
};

class KeyTranslation : public testing::TestWithParam<KeyCase> {};

// The window host's lookup: the scancode is the usage id.
const KeyEntry* key_at(SDL_Scancode scancode) {
  // SDL numbers its keyboard scancodes by the USB HID usage table, so a cast is the whole
  // translation, and values below SDL_NUM_SCANCODES fit in 16 bits.
  return key_by_usage(static_cast<uint16_t>(scancode));
}

TEST_P(KeyTranslation, SendsSetOneMakeAndBreakBytes) {
  const KeyCase& c = GetParam();
  const KeyEntry* entry = key_at(c.scancode);
  // An ASSERT, because the lines after it dereference the entry.
  ASSERT_NE(entry, nullptr) << SDL_GetScancodeName(c.scancode);
  EXPECT_EQ(key_bytes(entry->key, true), c.make) << SDL_GetScancodeName(c.scancode);
  EXPECT_EQ(key_bytes(entry->key, false), c.release) << SDL_GetScancodeName(c.scancode);
}

// Keypad and grey keys share their last byte and differ only in the prefix: keypad 4 makes 4B and
// the left arrow E0 4B. Both kinds are listed so that a lost or extra E0 shows up.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    testing::Values(
        KeyCase{SDL_SCANCODE_ESCAPE, {0x01}, {0x81}}, KeyCase{SDL_SCANCODE_1, {0x02}, {0x82}},
        KeyCase{SDL_SCANCODE_0, {0x0B}, {0x8B}}, KeyCase{SDL_SCANCODE_Q, {0x10}, {0x90}},
        KeyCase{SDL_SCANCODE_A, {0x1E}, {0x9E}}, KeyCase{SDL_SCANCODE_G, {0x22}, {0xA2}},
        KeyCase{SDL_SCANCODE_M, {0x32}, {0xB2}}, KeyCase{SDL_SCANCODE_Z, {0x2C}, {0xAC}},
        KeyCase{SDL_SCANCODE_RETURN, {0x1C}, {0x9C}}, KeyCase{SDL_SCANCODE_SPACE, {0x39}, {0xB9}},
        KeyCase{SDL_SCANCODE_LALT, {0x38}, {0xB8}}, KeyCase{SDL_SCANCODE_LCTRL, {0x1D}, {0x9D}},
        KeyCase{SDL_SCANCODE_LSHIFT, {0x2A}, {0xAA}}, KeyCase{SDL_SCANCODE_RSHIFT, {0x36}, {0xB6}},
        KeyCase{SDL_SCANCODE_F1, {0x3B}, {0xBB}}, KeyCase{SDL_SCANCODE_F10, {0x44}, {0xC4}},
        KeyCase{SDL_SCANCODE_KP_4, {0x4B}, {0xCB}}, KeyCase{SDL_SCANCODE_KP_6, {0x4D}, {0xCD}},
        KeyCase{SDL_SCANCODE_KP_8, {0x48}, {0xC8}}, KeyCase{SDL_SCANCODE_KP_2, {0x50}, {0xD0}},
        KeyCase{SDL_SCANCODE_KP_MULTIPLY, {0x37}, {0xB7}},
        KeyCase{SDL_SCANCODE_RALT, {0xE0, 0x38}, {0xE0, 0xB8}},
        KeyCase{SDL_SCANCODE_RCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
        KeyCase{SDL_SCANCODE_LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
        KeyCase{SDL_SCANCODE_RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
        KeyCase{SDL_SCANCODE_UP, {0xE0, 0x48}, {0xE0, 0xC8}},
        KeyCase{SDL_SCANCODE_DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
        KeyCase{SDL_SCANCODE_INSERT, {0xE0, 0x52}, {0xE0, 0xD2}},
        KeyCase{SDL_SCANCODE_DELETE, {0xE0, 0x53}, {0xE0, 0xD3}},
        KeyCase{SDL_SCANCODE_HOME, {0xE0, 0x47}, {0xE0, 0xC7}},
        KeyCase{SDL_SCANCODE_END, {0xE0, 0x4F}, {0xE0, 0xCF}},
        KeyCase{SDL_SCANCODE_PAGEUP, {0xE0, 0x49}, {0xE0, 0xC9}},
        KeyCase{SDL_SCANCODE_PAGEDOWN, {0xE0, 0x51}, {0xE0, 0xD1}},
        KeyCase{SDL_SCANCODE_KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
        KeyCase{SDL_SCANCODE_KP_DIVIDE, {0xE0, 0x35}, {0xE0, 0xB5}}));

TEST(KeyTranslationLimits, HostKeysAndMultiByteKeysSendNothing) {
  // SDL_SCANCODE_UNKNOWN is 0, so this also checks that usage 0 finds no entry. The script name
  // test below relies on that to fail for a name nobody maps.
  for (SDL_Scancode scancode : {SDL_SCANCODE_F11, SDL_SCANCODE_F12, SDL_SCANCODE_PRINTSCREEN,
                                SDL_SCANCODE_PAUSE, SDL_SCANCODE_UNKNOWN}) {
    EXPECT_EQ(key_at(scancode), nullptr) << SDL_GetScancodeName(scancode);
  }
}

TEST(KeyTranslationLimits, NoTwoKeysSendTheSameBytes) {
  // Holds whole make sequences, so 1C and E0 1C count as different keys.
  std::set<Bytes> seen;
  // Goes through the unassigned numbers too; those without an entry are skipped.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto scancode = static_cast<SDL_Scancode>(s);
    const KeyEntry* entry = key_at(scancode);
    if (entry == nullptr) continue;
    // The second member of insert's result is false when the bytes were already there, which names
    // the later of the two keys.
    EXPECT_TRUE(seen.insert(key_bytes(entry->key, true)).second) << SDL_GetScancodeName(scancode);
  }
}

// A recording of real keys must read back as the named keys a script writer would use.
TEST(KeyTranslationLimits, ScriptKeyNamesSendWhatTheirRealKeysSend) {
  // Script names that SDL spells otherwise, such as "esc" for its "Escape", need a row here. So
  // does any new one SDL can't look up, or the check below fails.
  const std::vector<std::pair<std::string, SDL_Scancode>> special = {
      {"esc", SDL_SCANCODE_ESCAPE},  {"space", SDL_SCANCODE_SPACE}, {"alt", SDL_SCANCODE_LALT},
      {"ralt", SDL_SCANCODE_RALT},   {"left", SDL_SCANCODE_LEFT},   {"right", SDL_SCANCODE_RIGHT},
      {"up", SDL_SCANCODE_UP},       {"down", SDL_SCANCODE_DOWN},   {"enter", SDL_SCANCODE_RETURN},
      {"kpleft", SDL_SCANCODE_KP_4}, {"kpright", SDL_SCANCODE_KP_6}};
  // Taken by reference, since the check compares the address of the table's own entry.
  for (const KeyEntry& named : pc_keys()) {
    if (named.script_name.empty()) continue;
    const std::string name(named.script_name);
    // Gives SDL_SCANCODE_UNKNOWN for a name SDL doesn't have; a row of the list above then
    // overrides whatever was found.
    SDL_Scancode scancode = SDL_GetScancodeFromName(name.c_str());  // letters and digits
    for (const auto& [special_name, special_scancode] : special) {
      if (special_name == name) scancode = special_scancode;
    }
    // Compares pointers: the lookup must return this very entry, not another one that sends the
    // same bytes.
    EXPECT_EQ(key_at(scancode), &named) << name;
  }
}

}  // namespace
}  // namespace vpc
