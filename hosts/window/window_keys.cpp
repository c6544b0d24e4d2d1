// Scan-code set 1 by physical key position, as a US PC/AT keyboard sends it.
#include "window_keys.h"

#include <array>

#include "recorders/scan_codes.h"

namespace vpc {
namespace {

// Turns a physical key position into the bytes a PC keyboard sends for it. A caller asks pc_key
// first, which searches a constant table, and passes the key it gets to make_bytes for a press or
// break_bytes for a release. Both of these go through bytes_with_code, so the prefix rule lives in
// one place. No state is kept between calls: a press and its release match only because the same
// PcKey is given to both.
struct KeyEntry {
  SDL_Scancode scancode;
  PcKey key;
};

// A key sent as its code alone, with no prefix.
constexpr PcKey plain(uint8_t code) {
  return {code, false};
}
// The flag is part of the key's identity, as the code alone can be ambiguous: 0x1C is Return when
// plain and the keypad's Enter when grey.
constexpr PcKey grey(uint8_t code) {
  return {code, true};
}

// Each position appears once, and the array's size follows from its entries. Codes must stay below
// 0x80, since a release is marked by setting bit 7; the highest here is 0x5D.
constexpr std::array kKeys = {
    KeyEntry{SDL_SCANCODE_ESCAPE, plain(0x01)},
    KeyEntry{SDL_SCANCODE_1, plain(0x02)},
    KeyEntry{SDL_SCANCODE_2, plain(0x03)},
    KeyEntry{SDL_SCANCODE_3, plain(0x04)},
    KeyEntry{SDL_SCANCODE_4, plain(0x05)},
    KeyEntry{SDL_SCANCODE_5, plain(0x06)},
    KeyEntry{SDL_SCANCODE_6, plain(0x07)},
    KeyEntry{SDL_SCANCODE_7, plain(0x08)},
    KeyEntry{SDL_SCANCODE_8, plain(0x09)},
    KeyEntry{SDL_SCANCODE_9, plain(0x0A)},
    KeyEntry{SDL_SCANCODE_0, plain(0x0B)},
    KeyEntry{SDL_SCANCODE_MINUS, plain(0x0C)},
    KeyEntry{SDL_SCANCODE_EQUALS, plain(0x0D)},
    KeyEntry{SDL_SCANCODE_BACKSPACE, plain(0x0E)},
    KeyEntry{SDL_SCANCODE_TAB, plain(0x0F)},
    KeyEntry{SDL_SCANCODE_Q, plain(0x10)},
    KeyEntry{SDL_SCANCODE_W, plain(0x11)},
    KeyEntry{SDL_SCANCODE_E, plain(0x12)},
    KeyEntry{SDL_SCANCODE_R, plain(0x13)},
    KeyEntry{SDL_SCANCODE_T, plain(0x14)},
    KeyEntry{SDL_SCANCODE_Y, plain(0x15)},
    KeyEntry{SDL_SCANCODE_U, plain(0x16)},
    KeyEntry{SDL_SCANCODE_I, plain(0x17)},
    KeyEntry{SDL_SCANCODE_O, plain(0x18)},
    KeyEntry{SDL_SCANCODE_P, plain(0x19)},
    KeyEntry{SDL_SCANCODE_LEFTBRACKET, plain(0x1A)},
    KeyEntry{SDL_SCANCODE_RIGHTBRACKET, plain(0x1B)},
    KeyEntry{SDL_SCANCODE_RETURN, plain(0x1C)},
    KeyEntry{SDL_SCANCODE_LCTRL, plain(0x1D)},
    KeyEntry{SDL_SCANCODE_A, plain(0x1E)},
    KeyEntry{SDL_SCANCODE_S, plain(0x1F)},
    KeyEntry{SDL_SCANCODE_D, plain(0x20)},
    KeyEntry{SDL_SCANCODE_F, plain(0x21)},
    KeyEntry{SDL_SCANCODE_G, plain(0x22)},
    KeyEntry{SDL_SCANCODE_H, plain(0x23)},
    KeyEntry{SDL_SCANCODE_J, plain(0x24)},
    KeyEntry{SDL_SCANCODE_K, plain(0x25)},
    KeyEntry{SDL_SCANCODE_L, plain(0x26)},
    KeyEntry{SDL_SCANCODE_SEMICOLON, plain(0x27)},
    KeyEntry{SDL_SCANCODE_APOSTROPHE, plain(0x28)},
    KeyEntry{SDL_SCANCODE_GRAVE, plain(0x29)},
    KeyEntry{SDL_SCANCODE_LSHIFT, plain(0x2A)},
    KeyEntry{SDL_SCANCODE_BACKSLASH, plain(0x2B)},
    KeyEntry{SDL_SCANCODE_Z, plain(0x2C)},
    KeyEntry{SDL_SCANCODE_X, plain(0x2D)},
    KeyEntry{SDL_SCANCODE_C, plain(0x2E)},
    KeyEntry{SDL_SCANCODE_V, plain(0x2F)},
    KeyEntry{SDL_SCANCODE_B, plain(0x30)},
    KeyEntry{SDL_SCANCODE_N, plain(0x31)},
    KeyEntry{SDL_SCANCODE_M, plain(0x32)},
    KeyEntry{SDL_SCANCODE_COMMA, plain(0x33)},
    KeyEntry{SDL_SCANCODE_PERIOD, plain(0x34)},
    KeyEntry{SDL_SCANCODE_SLASH, plain(0x35)},
    KeyEntry{SDL_SCANCODE_RSHIFT, plain(0x36)},
    KeyEntry{SDL_SCANCODE_KP_MULTIPLY, plain(0x37)},
    KeyEntry{SDL_SCANCODE_LALT, plain(0x38)},
    KeyEntry{SDL_SCANCODE_SPACE, plain(0x39)},
    KeyEntry{SDL_SCANCODE_CAPSLOCK, plain(0x3A)},
    KeyEntry{SDL_SCANCODE_F1, plain(0x3B)},
    KeyEntry{SDL_SCANCODE_F2, plain(0x3C)},
    KeyEntry{SDL_SCANCODE_F3, plain(0x3D)},
    KeyEntry{SDL_SCANCODE_F4, plain(0x3E)},
    KeyEntry{SDL_SCANCODE_F5, plain(0x3F)},
    KeyEntry{SDL_SCANCODE_F6, plain(0x40)},
    KeyEntry{SDL_SCANCODE_F7, plain(0x41)},
    KeyEntry{SDL_SCANCODE_F8, plain(0x42)},
    KeyEntry{SDL_SCANCODE_F9, plain(0x43)},
    KeyEntry{SDL_SCANCODE_F10, plain(0x44)},
    KeyEntry{SDL_SCANCODE_NUMLOCKCLEAR, plain(0x45)},
    KeyEntry{SDL_SCANCODE_SCROLLLOCK, plain(0x46)},
    KeyEntry{SDL_SCANCODE_KP_7, plain(0x47)},
    KeyEntry{SDL_SCANCODE_KP_8, plain(0x48)},
    KeyEntry{SDL_SCANCODE_KP_9, plain(0x49)},
    KeyEntry{SDL_SCANCODE_KP_MINUS, plain(0x4A)},
    KeyEntry{SDL_SCANCODE_KP_4, plain(0x4B)},
    KeyEntry{SDL_SCANCODE_KP_5, plain(0x4C)},
    KeyEntry{SDL_SCANCODE_KP_6, plain(0x4D)},
    KeyEntry{SDL_SCANCODE_KP_PLUS, plain(0x4E)},
    KeyEntry{SDL_SCANCODE_KP_1, plain(0x4F)},
    KeyEntry{SDL_SCANCODE_KP_2, plain(0x50)},
    KeyEntry{SDL_SCANCODE_KP_3, plain(0x51)},
    KeyEntry{SDL_SCANCODE_KP_0, plain(0x52)},
    KeyEntry{SDL_SCANCODE_KP_PERIOD, plain(0x53)},
    KeyEntry{SDL_SCANCODE_NONUSBACKSLASH, plain(0x56)},
    // The grey keys reuse the codes of their keypad or left-hand twins behind E0.
    KeyEntry{SDL_SCANCODE_KP_ENTER, grey(0x1C)},
    KeyEntry{SDL_SCANCODE_RCTRL, grey(0x1D)},
    KeyEntry{SDL_SCANCODE_KP_DIVIDE, grey(0x35)},
    KeyEntry{SDL_SCANCODE_RALT, grey(0x38)},
    KeyEntry{SDL_SCANCODE_HOME, grey(0x47)},
    KeyEntry{SDL_SCANCODE_UP, grey(0x48)},
    KeyEntry{SDL_SCANCODE_PAGEUP, grey(0x49)},
    KeyEntry{SDL_SCANCODE_LEFT, grey(0x4B)},
    KeyEntry{SDL_SCANCODE_RIGHT, grey(0x4D)},
    KeyEntry{SDL_SCANCODE_END, grey(0x4F)},
    KeyEntry{SDL_SCANCODE_DOWN, grey(0x50)},
    KeyEntry{SDL_SCANCODE_PAGEDOWN, grey(0x51)},
    KeyEntry{SDL_SCANCODE_INSERT, grey(0x52)},
    KeyEntry{SDL_SCANCODE_DELETE, grey(0x53)},
    KeyEntry{SDL_SCANCODE_LGUI, grey(0x5B)},
    KeyEntry{SDL_SCANCODE_RGUI, grey(0x5C)},
    KeyEntry{SDL_SCANCODE_APPLICATION, grey(0x5D)},
};

// The code is a separate argument because a release sends a changed one; from the key itself only
// the extended flag is read.
std::vector<uint8_t> bytes_with_code(PcKey key, uint8_t code) {
  // The prefix must come first, as it alters the meaning of the byte after it: right Ctrl gives E0
  // 1D, while 1D alone is left Ctrl.
  if (key.extended) return {kScanExtendedPrefix, code};
  // The braces make a vector holding this one byte; a vector built with parentheses would take the
  // code as a length.
  return {code};
}

}  // namespace

// A linear search from the top of the table, so entries may stand in any order.
std::optional<PcKey> pc_key(SDL_Scancode scancode) {
  for (const KeyEntry& entry : kKeys) {
    // The first match wins, so a second entry for the same position would never be reached.
    if (entry.scancode == scancode) return entry.key;
  }
  // Callers must test for this empty result before asking for bytes.
  return std::nullopt;
}

// The table's code is already the make code, so it goes out unchanged.
std::vector<uint8_t> make_bytes(PcKey key) {
  return bytes_with_code(key, key.code);
}

// Only the code gets the break bit, not the prefix: Up is pressed as E0 48 and released as E0 C8.
std::vector<uint8_t> break_bytes(PcKey key) {
  // The OR is computed as int, hence the cast back to a byte: for A, 0x1E becomes 0x9E.
  return bytes_with_code(key, static_cast<uint8_t>(key.code | kScanBreakBit));
}

}  // namespace vpc
