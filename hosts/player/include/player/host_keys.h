// The keys the host keeps for itself; the machine never sees them. Pause and P pause (the game
// reads neither), - and = (and the keypad's - and +) step the volume, M and the keyboard's mute
// key mute, its volume keys step it too, F11 and Alt+Enter toggle full screen, F12 writes a
// screenshot, F10 steps through the window's looks. A key the settings remap is the game's, not
// the host's.
#pragma once
#include <cstdint>

namespace vpc {

enum class HostAction : uint8_t {
  none,  // the key goes to the machine
  pause,
  volume_down,
  volume_up,
  mute,
  fullscreen,
  screenshot,
  next_look,
};

// What a press of the physical key `usage` (a USB HID usage, as SDL's scancodes are) does,
// with an Alt key held or not.
HostAction host_action(uint16_t usage, bool alt_held, bool remapped);

// How much one press of a volume key moves the volume, in percent.
inline constexpr int kVolumeStep = 10;

}  // namespace vpc
