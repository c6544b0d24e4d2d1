// The table of RETROK codes and USB usages, one row a key of the PC table; F11 and F12 are
// there too, and the key table then leaves them out as it does for every host.
#include "retro_keys.h"

#include <libretro.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vpc {
namespace {

struct RetroKey {
  unsigned code;
  uint16_t usage;
};

constexpr RetroKey kKeys[] = {
    {RETROK_BACKSPACE, 42},
    {RETROK_TAB, 43},
    {RETROK_RETURN, 40},
    {RETROK_ESCAPE, 41},
    {RETROK_SPACE, 44},
    {RETROK_QUOTE, 52},
    {RETROK_COMMA, 54},
    {RETROK_MINUS, 45},
    {RETROK_PERIOD, 55},
    {RETROK_SLASH, 56},
    {RETROK_0, 39},
    {RETROK_1, 30},
    {RETROK_2, 31},
    {RETROK_3, 32},
    {RETROK_4, 33},
    {RETROK_5, 34},
    {RETROK_6, 35},
    {RETROK_7, 36},
    {RETROK_8, 37},
    {RETROK_9, 38},
    {RETROK_SEMICOLON, 51},
    {RETROK_EQUALS, 46},
    {RETROK_LEFTBRACKET, 47},
    {RETROK_BACKSLASH, 49},
    {RETROK_RIGHTBRACKET, 48},
    {RETROK_BACKQUOTE, 53},
    {RETROK_DELETE, 76},
    {RETROK_KP0, 98},
    {RETROK_KP1, 89},
    {RETROK_KP2, 90},
    {RETROK_KP3, 91},
    {RETROK_KP4, 92},
    {RETROK_KP5, 93},
    {RETROK_KP6, 94},
    {RETROK_KP7, 95},
    {RETROK_KP8, 96},
    {RETROK_KP9, 97},
    {RETROK_KP_PERIOD, 99},
    {RETROK_KP_DIVIDE, 84},
    {RETROK_KP_MULTIPLY, 85},
    {RETROK_KP_MINUS, 86},
    {RETROK_KP_PLUS, 87},
    {RETROK_KP_ENTER, 88},
    {RETROK_UP, 82},
    {RETROK_DOWN, 81},
    {RETROK_RIGHT, 79},
    {RETROK_LEFT, 80},
    {RETROK_INSERT, 73},
    {RETROK_HOME, 74},
    {RETROK_END, 77},
    {RETROK_PAGEUP, 75},
    {RETROK_PAGEDOWN, 78},
    {RETROK_F1, 58},
    {RETROK_F2, 59},
    {RETROK_F3, 60},
    {RETROK_F4, 61},
    {RETROK_F5, 62},
    {RETROK_F6, 63},
    {RETROK_F7, 64},
    {RETROK_F8, 65},
    {RETROK_F9, 66},
    {RETROK_F10, 67},
    {RETROK_F11, 68},
    {RETROK_F12, 69},
    {RETROK_NUMLOCK, 83},
    {RETROK_CAPSLOCK, 57},
    {RETROK_SCROLLOCK, 71},
    {RETROK_RSHIFT, 229},
    {RETROK_LSHIFT, 225},
    {RETROK_RCTRL, 228},
    {RETROK_LCTRL, 224},
    {RETROK_RALT, 230},
    {RETROK_LALT, 226},
    {RETROK_RMETA, 231},
    {RETROK_LMETA, 227},
    {RETROK_RSUPER, 231},
    {RETROK_LSUPER, 227},
    {RETROK_MENU, 101},
    {RETROK_OEM_102, 100},
};

}  // namespace

uint16_t usage_of_retro_key(unsigned keycode) {
  // The letters run in order in both: a is 97 and usage 4.
  if (keycode >= RETROK_a && keycode <= RETROK_z)
    return static_cast<uint16_t>(keycode - RETROK_a + 4);
  const auto* found = std::find_if(std::begin(kKeys), std::end(kKeys),
                                   [keycode](const RetroKey& k) { return k.code == keycode; });
  return found == std::end(kKeys) ? 0 : found->usage;
}

}  // namespace vpc
