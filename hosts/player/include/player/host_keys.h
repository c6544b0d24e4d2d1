// The keys the host keeps for itself; the machine never sees them. By default Pause and P
// pause (the game reads neither), - and = (and the keypad's - and +) step the volume, M and the
// keyboard's mute key mute, its volume keys step it too, F11 and Alt+Enter toggle full screen,
// F12 writes a screenshot, F10 steps through the window's looks, [ and ] step the speed (slow
// motion) down and up, . advances to the next picture while paused (and pauses while playing),
// F5 and F9 save and load a state, F6 and F7 choose the previous and next slot, Backspace
// rewinds while held, F8 makes a clip.
// The settings' [keys] may give an action other keys or none. A key the
// settings remap is the game's, not the host's.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "player/key_map.h"

namespace vpc {

// The values stay as they are: the web page names its buttons' actions by number.
enum class HostAction : uint8_t {
  none,  // the key goes to the machine
  pause,
  volume_down,
  volume_up,
  mute,
  fullscreen,
  screenshot,
  next_look,
  speed_down,
  speed_up,
  frame_advance,
  quick_save,
  quick_load,
  next_slot,
  previous_slot,
  rewind,  // while held
  clip,
};

// A physical key (a USB HID usage, as SDL's scancodes are) as a host key: a key bound without
// Alt acts with an Alt key held or not; one bound with Alt only with it.
struct HostKey {
  uint16_t usage;
  bool alt = false;
  bool operator==(const HostKey&) const = default;
};

class HostKeys {
 public:
  // Every action on its default keys.
  HostKeys();
  // What a press of the physical key `usage` does, with an Alt key held or not.
  HostAction action(uint16_t usage, bool alt_held) const;
  // From now on `action` has these keys and no others (none: no key); a key another action had
  // is taken from it.
  void bind(HostAction action, std::span<const HostKey> keys);
  std::vector<HostKey> keys(HostAction action) const;

 private:
  struct Binding {
    HostKey key;
    HostAction action;
  };
  std::vector<Binding> bindings_;
};

// What a press of the physical key `usage` does with these keys: nothing for a key that `keys`
// remaps to a PC key, which is the game's.
HostAction host_action(const HostKeys& host_keys, const KeyMap& keys, uint16_t usage,
                       bool alt_held);

// The name of an action in the settings' [keys] ("speed_down"), and back.
std::string_view host_action_name(HostAction action);
std::optional<HostAction> host_action_by_name(std::string_view name);
// A host key as the settings name it, in any case: a key of the settings' key names (key_map.h)
// or one the machine never has (F11, F12, Pause, PrintScreen, AudioVolumeMute, AudioVolumeDown,
// AudioVolumeUp), with "Alt+" before it for a key that acts only with Alt.
std::optional<HostKey> host_key_by_name(std::string_view name);

// How much one press of a volume key moves the volume, in percent.
inline constexpr int kVolumeStep = 10;

}  // namespace vpc
