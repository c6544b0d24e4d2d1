// The one key table: every way of naming a key (USB HID usage, browser code, script name) leads
// to the same set 1 bytes, no two keys send the same bytes, host keys are absent, and the
// encoder puts E0 first and the break bit on the key byte only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "keys/pc_keys.h"

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;

struct KeyCase {
  uint16_t usage;
  const char* web_code;
  const char* script_name;  // "" for a key scripts do not name
  Bytes down, up;
};

// Usage ids and codes as the USB HID usage tables and the UI Events KeyboardEvent code values
// list them.
const KeyCase kCases[] = {
    {41, "Escape", "esc", {0x01}, {0x81}},
    {44, "Space", "space", {0x39}, {0xB9}},
    {226, "AltLeft", "alt", {0x38}, {0xB8}},
    {230, "AltRight", "ralt", {0xE0, 0x38}, {0xE0, 0xB8}},
    {80, "ArrowLeft", "left", {0xE0, 0x4B}, {0xE0, 0xCB}},
    {79, "ArrowRight", "right", {0xE0, 0x4D}, {0xE0, 0xCD}},
    {82, "ArrowUp", "up", {0xE0, 0x48}, {0xE0, 0xC8}},
    {81, "ArrowDown", "down", {0xE0, 0x50}, {0xE0, 0xD0}},
    {40, "Enter", "enter", {0x1C}, {0x9C}},
    {92, "Numpad4", "kpleft", {0x4B}, {0xCB}},
    {94, "Numpad6", "kpright", {0x4D}, {0xCD}},
    {4, "KeyA", "a", {0x1E}, {0x9E}},
    {10, "KeyG", "g", {0x22}, {0xA2}},
    {20, "KeyQ", "q", {0x10}, {0x90}},
    {29, "KeyZ", "z", {0x2C}, {0xAC}},
    {30, "Digit1", "1", {0x02}, {0x82}},
    {38, "Digit9", "9", {0x0A}, {0x8A}},
    {39, "Digit0", "0", {0x0B}, {0x8B}},
    {224, "ControlLeft", "", {0x1D}, {0x9D}},
    {228, "ControlRight", "", {0xE0, 0x1D}, {0xE0, 0x9D}},
    {225, "ShiftLeft", "", {0x2A}, {0xAA}},
    {58, "F1", "", {0x3B}, {0xBB}},
    {67, "F10", "", {0x44}, {0xC4}},
    {85, "NumpadMultiply", "", {0x37}, {0xB7}},
    {88, "NumpadEnter", "", {0xE0, 0x1C}, {0xE0, 0x9C}},
    {84, "NumpadDivide", "", {0xE0, 0x35}, {0xE0, 0xB5}},
    {76, "Delete", "", {0xE0, 0x53}, {0xE0, 0xD3}},
    {100, "IntlBackslash", "", {0x56}, {0xD6}},
};

TEST(PcKeys, EveryNameOfAKeySendsItsMakeAndBreakBytes) {
  for (const KeyCase& c : kCases) {
    const KeyEntry* by_usage = key_by_usage(c.usage);
    ASSERT_NE(by_usage, nullptr) << c.web_code;
    EXPECT_EQ(key_by_web_code(c.web_code), by_usage) << c.web_code;
    EXPECT_EQ(by_usage->script_name, c.script_name) << c.web_code;
    if (*c.script_name != '\0') {
      EXPECT_EQ(key_by_script_name(c.script_name), by_usage) << c.script_name;
    }
    EXPECT_EQ(key_by_pc_key(by_usage->key), by_usage) << c.web_code;
    EXPECT_EQ(key_bytes(by_usage->key, true), c.down) << c.web_code;
    EXPECT_EQ(key_bytes(by_usage->key, false), c.up) << c.web_code;
  }
}

TEST(PcKeys, HostKeysAndMultiByteKeysAreAbsent) {
  // F11, F12, Print Screen, Pause.
  for (uint16_t usage : {68, 69, 70, 72, 0}) EXPECT_EQ(key_by_usage(usage), nullptr) << usage;
  for (const char* code : {"F11", "F12", "PrintScreen", "Pause", ""}) {
    EXPECT_EQ(key_by_web_code(code), nullptr) << code;
  }
  EXPECT_EQ(key_by_script_name(""), nullptr);
  EXPECT_EQ(key_by_script_name("Esc"), key_by_script_name("esc")) << "names in any case";
  EXPECT_EQ(key_by_script_name("KPLEFT"), key_by_script_name("kpleft"));
  EXPECT_NE(key_by_script_name("Esc"), nullptr);
  EXPECT_EQ(key_by_script_name("shift"), nullptr);
  EXPECT_EQ(key_by_pc_key(PcKey{0x57, false}), nullptr);  // F11's code
}

TEST(PcKeys, NoTwoKeysShareAUsageACodeANameOrTheirBytes) {
  std::set<uint16_t> usages;
  std::set<std::string> web_codes, script_names;
  std::set<Bytes> bytes;
  for (const KeyEntry& entry : pc_keys()) {
    const std::string code(entry.web_code);
    EXPECT_TRUE(usages.insert(entry.usage).second) << code;
    EXPECT_TRUE(web_codes.insert(code).second) << code;
    if (!entry.script_name.empty()) {
      EXPECT_TRUE(script_names.insert(std::string(entry.script_name)).second) << code;
    }
    EXPECT_LT(entry.key.code, kScanBreakBit) << code;
    EXPECT_TRUE(bytes.insert(key_bytes(entry.key, true)).second) << code;
  }
  // The names keyboard scripts have always had: esc, space, alt, ralt, the four arrows, enter,
  // kpleft, kpright, 26 letters and 10 digits.
  EXPECT_EQ(script_names.size(), 47u);
}

}  // namespace
}  // namespace vpc
