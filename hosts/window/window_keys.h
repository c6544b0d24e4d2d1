// The real keyboard as a PC keyboard: SDL's physical key positions turned into scan-code set 1
// make and break bytes, with the E0 prefix of the extended (grey) keys.
#pragma once
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace vpc {

// A key as the PC keyboard sends it: its set 1 make code, sent after E0 for an extended key.
struct PcKey {
  uint8_t code;
  bool extended;
  bool operator==(const PcKey&) const = default;
};

// The PC key at this physical position, or nothing for keys the PC keyboard does not send this
// way (F11 and F12 belong to the window host; Print Screen and Pause have sequences of their own).
std::optional<PcKey> pc_key(SDL_Scancode scancode);

// The bytes of a press (E0 first for an extended key, then the make code) and of a release
// (the same with bit 7 set on the code).
std::vector<uint8_t> make_bytes(PcKey key);
std::vector<uint8_t> break_bytes(PcKey key);

}  // namespace vpc
