// The key table in scan-code order, and the lookups and the encoder over it.
#include "keys/pc_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vpc {
namespace {

// The flag is part of the key's identity, as the defaulted equality on PcKey compares it along
// with the code: plain(0x4B) is Numpad4, while grey(0x4B) is ArrowLeft.
constexpr PcKey plain(uint8_t code) {
  return {code, false};
}
// The code passed here excludes the E0 prefix and leaves bit 7 clear; key_bytes adds both when
// they are needed.
constexpr PcKey grey(uint8_t code) {
  return {code, true};
}

// usage id, KeyboardEvent.code, script name, set 1 make code.
constexpr std::array<KeyEntry, 101> kKeys{{
    {41, "Escape", "esc", plain(0x01)},
    {30, "Digit1", "1", plain(0x02)},
    {31, "Digit2", "2", plain(0x03)},
    {32, "Digit3", "3", plain(0x04)},
    {33, "Digit4", "4", plain(0x05)},
    {34, "Digit5", "5", plain(0x06)},
    {35, "Digit6", "6", plain(0x07)},
    {36, "Digit7", "7", plain(0x08)},
    {37, "Digit8", "8", plain(0x09)},
    {38, "Digit9", "9", plain(0x0A)},
    {39, "Digit0", "0", plain(0x0B)},
    {45, "Minus", "", plain(0x0C)},
    {46, "Equal", "", plain(0x0D)},
    {42, "Backspace", "", plain(0x0E)},
    {43, "Tab", "", plain(0x0F)},
    {20, "KeyQ", "q", plain(0x10)},
    {26, "KeyW", "w", plain(0x11)},
    {8, "KeyE", "e", plain(0x12)},
    {21, "KeyR", "r", plain(0x13)},
    {23, "KeyT", "t", plain(0x14)},
    {28, "KeyY", "y", plain(0x15)},
    {24, "KeyU", "u", plain(0x16)},
    {12, "KeyI", "i", plain(0x17)},
    {18, "KeyO", "o", plain(0x18)},
    {19, "KeyP", "p", plain(0x19)},
    {47, "BracketLeft", "", plain(0x1A)},
    {48, "BracketRight", "", plain(0x1B)},
    {40, "Enter", "enter", plain(0x1C)},
    {224, "ControlLeft", "", plain(0x1D)},
    {4, "KeyA", "a", plain(0x1E)},
    {22, "KeyS", "s", plain(0x1F)},
    {7, "KeyD", "d", plain(0x20)},
    {9, "KeyF", "f", plain(0x21)},
    {10, "KeyG", "g", plain(0x22)},
    {11, "KeyH", "h", plain(0x23)},
    {13, "KeyJ", "j", plain(0x24)},
    {14, "KeyK", "k", plain(0x25)},
    {15, "KeyL", "l", plain(0x26)},
    {51, "Semicolon", "", plain(0x27)},
    {52, "Quote", "", plain(0x28)},
    {53, "Backquote", "", plain(0x29)},
    {225, "ShiftLeft", "", plain(0x2A)},
    {49, "Backslash", "", plain(0x2B)},
    {29, "KeyZ", "z", plain(0x2C)},
    {27, "KeyX", "x", plain(0x2D)},
    {6, "KeyC", "c", plain(0x2E)},
    {25, "KeyV", "v", plain(0x2F)},
    {5, "KeyB", "b", plain(0x30)},
    {17, "KeyN", "n", plain(0x31)},
    {16, "KeyM", "m", plain(0x32)},
    {54, "Comma", "", plain(0x33)},
    {55, "Period", "", plain(0x34)},
    {56, "Slash", "", plain(0x35)},
    {229, "ShiftRight", "", plain(0x36)},
    {85, "NumpadMultiply", "", plain(0x37)},
    {226, "AltLeft", "alt", plain(0x38)},
    {44, "Space", "space", plain(0x39)},
    {57, "CapsLock", "", plain(0x3A)},
    {58, "F1", "", plain(0x3B)},
    {59, "F2", "", plain(0x3C)},
    {60, "F3", "", plain(0x3D)},
    {61, "F4", "", plain(0x3E)},
    {62, "F5", "", plain(0x3F)},
    {63, "F6", "", plain(0x40)},
    {64, "F7", "", plain(0x41)},
    {65, "F8", "", plain(0x42)},
    {66, "F9", "", plain(0x43)},
    {67, "F10", "", plain(0x44)},
    {83, "NumLock", "", plain(0x45)},
    {71, "ScrollLock", "", plain(0x46)},
    {95, "Numpad7", "", plain(0x47)},
    {96, "Numpad8", "", plain(0x48)},
    {97, "Numpad9", "", plain(0x49)},
    {86, "NumpadSubtract", "", plain(0x4A)},
    {92, "Numpad4", "kpleft", plain(0x4B)},
    {93, "Numpad5", "", plain(0x4C)},
    {94, "Numpad6", "kpright", plain(0x4D)},
    {87, "NumpadAdd", "", plain(0x4E)},
    {89, "Numpad1", "", plain(0x4F)},
    {90, "Numpad2", "", plain(0x50)},
    {91, "Numpad3", "", plain(0x51)},
    {98, "Numpad0", "", plain(0x52)},
    {99, "NumpadDecimal", "", plain(0x53)},
    {100, "IntlBackslash", "", plain(0x56)},
    // The grey keys reuse the codes of their keypad or left-hand twins behind E0.
    {88, "NumpadEnter", "", grey(0x1C)},
    {228, "ControlRight", "", grey(0x1D)},
    {84, "NumpadDivide", "", grey(0x35)},
    {230, "AltRight", "ralt", grey(0x38)},
    {74, "Home", "", grey(0x47)},
    {82, "ArrowUp", "up", grey(0x48)},
    {75, "PageUp", "", grey(0x49)},
    {80, "ArrowLeft", "left", grey(0x4B)},
    {79, "ArrowRight", "right", grey(0x4D)},
    {77, "End", "", grey(0x4F)},
    {81, "ArrowDown", "down", grey(0x50)},
    {78, "PageDown", "", grey(0x51)},
    {73, "Insert", "", grey(0x52)},
    {76, "Delete", "", grey(0x53)},
    {227, "MetaLeft", "", grey(0x5B)},
    {231, "MetaRight", "", grey(0x5C)},
    {101, "ContextMenu", "", grey(0x5D)},
}};

// Both sides are folded, so neither the table nor the caller has to hold lower case.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  // The lengths must be compared first: std::equal takes only the start of b and would read past
  // its end if b were shorter than a. It also keeps "l" from matching "left".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is defined only for EOF and values that fit an unsigned char, so a
           // negative char from a non-ASCII name has to be converted before the call.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Shared linear search behind the four lookups. The first match in table order wins, so an added
// entry that repeats an earlier usage id, code or name could not be reached by it.
template <typename Matches>
const KeyEntry* find_key(Matches matches) {
  const auto found = std::find_if(kKeys.begin(), kKeys.end(), matches);
  // The end iterator must not be dereferenced, hence the test. A found entry lies in the constant
  // table, so its pointer stays valid for the whole run and callers have nothing to free.
  return found == kKeys.end() ? nullptr : &*found;
}

}  // namespace

std::span<const KeyEntry> pc_keys() {
  return kKeys;
}

const KeyEntry* key_by_usage(uint16_t usage) {
  return find_key([usage](const KeyEntry& entry) { return entry.usage == usage; });
}

// Unlike script names, browser codes must match in exact case: "KeyA" is found, "keya" is not.
const KeyEntry* key_by_web_code(std::string_view code) {
  return find_key([code](const KeyEntry& entry) { return entry.web_code == code; });
}

const KeyEntry* key_by_script_name(std::string_view name) {
  // Many entries have an empty script name. Without this test an empty name would match the first
  // of them, Minus, instead of finding nothing.
  if (name.empty()) return nullptr;
  return find_key(
      [name](const KeyEntry& entry) { return same_ignoring_case(entry.script_name, name); });
}

// Code and prefix flag must both match: 0x1C finds Enter without the flag and NumpadEnter with it,
// while 0x48 finds Numpad8 or ArrowUp. A code with bit 7 set finds nothing, since no entry has
// one.
const KeyEntry* key_by_pc_key(PcKey key) {
  return find_key([key](const KeyEntry& entry) { return entry.key == key; });
}

// The key need not be in the table, but its code must have bit 7 clear, or a press would give the
// same bytes as a release.
std::vector<uint8_t> key_bytes(PcKey key, bool down) {
  // For example, releasing Escape gives 0x01 | 0x80 = 0x81, and releasing ArrowLeft turns 0x4B
  // into 0xCB, sent as E0 CB.
  const uint8_t code = down ? key.code : static_cast<uint8_t>(key.code | kScanBreakBit);
  if (key.extended) return {kScanExtendedPrefix, code};
  // The braces make a vector holding this one byte; parentheses would make one of that many zero
  // bytes.
  return {code};
}

}  // namespace vpc
