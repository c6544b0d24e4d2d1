// libretro's keyboard codes (RETROK_*, SDL 1.2's key symbols) as the USB HID usage of the key
// at that place on a US keyboard, by which the key table finds the PC key.
#pragma once
#include <cstdint>

namespace vpc {

// 0 for a code that names no key of the table (a character only, or a key the PC has not).
uint16_t usage_of_retro_key(unsigned keycode);

}  // namespace vpc
