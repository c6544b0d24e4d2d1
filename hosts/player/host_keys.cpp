// The host keys by USB HID usage (keyboard page; SDL's scancodes use the same numbers).
#include "player/host_keys.h"

namespace vpc {
namespace {

constexpr uint16_t kKeyM = 16;
constexpr uint16_t kKeyP = 19;
constexpr uint16_t kEnter = 40;
constexpr uint16_t kMinus = 45;
constexpr uint16_t kEqual = 46;
constexpr uint16_t kF10 = 67;
constexpr uint16_t kF11 = 68;
constexpr uint16_t kF12 = 69;
constexpr uint16_t kPause = 72;
constexpr uint16_t kKeypadMinus = 86;
constexpr uint16_t kKeypadPlus = 87;
constexpr uint16_t kKeypadEnter = 88;
constexpr uint16_t kMute = 127;
constexpr uint16_t kVolumeUp = 128;
constexpr uint16_t kVolumeDown = 129;
// SDL's numbers for the media keys of the consumer page.
constexpr uint16_t kAudioMute = 262;

}  // namespace

HostAction host_action(uint16_t usage, bool alt_held, bool remapped) {
  if (remapped) return HostAction::none;
  switch (usage) {
    case kPause:
    case kKeyP:
      return HostAction::pause;
    case kMinus:
    case kKeypadMinus:
    case kVolumeDown:
      return HostAction::volume_down;
    case kEqual:
    case kKeypadPlus:
    case kVolumeUp:
      return HostAction::volume_up;
    case kKeyM:
    case kMute:
    case kAudioMute:
      return HostAction::mute;
    case kF10:
      return HostAction::next_look;
    case kF11:
      return HostAction::fullscreen;
    case kEnter:
    case kKeypadEnter:
      return alt_held ? HostAction::fullscreen : HostAction::none;
    case kF12:
      return HostAction::screenshot;
    default:
      return HostAction::none;
  }
}

}  // namespace vpc
