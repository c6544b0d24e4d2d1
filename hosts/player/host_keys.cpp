// The host keys by USB HID usage (keyboard page; SDL's scancodes use the same numbers), a few
// bindings searched in order, and their names in the settings.
#include "player/host_keys.h"

#include <algorithm>
#include <array>

#include "machine/ascii_case.h"

namespace vpc {
namespace {

// Decides which host action a key stands for, and reads and writes the names the settings use.
// HostKeys starts with the bindings of kDefaults; bind() replaces those of one action, and
// action() searches them by usage and Alt. host_action() comes before that search and leaves
// remapped keys alone. Key names are looked up in the shared key table first, then among the
// host's own.
constexpr uint16_t kKeyM = 16;
constexpr uint16_t kKeyP = 19;
constexpr uint16_t kEnter = 40;
constexpr uint16_t kBackspace = 42;
constexpr uint16_t kMinus = 45;
constexpr uint16_t kEqual = 46;
constexpr uint16_t kBracketLeft = 47;
constexpr uint16_t kBracketRight = 48;
constexpr uint16_t kPeriod = 55;
constexpr uint16_t kF5 = 62;
constexpr uint16_t kF6 = 63;
constexpr uint16_t kF7 = 64;
constexpr uint16_t kF8 = 65;
constexpr uint16_t kF9 = 66;
constexpr uint16_t kF10 = 67;
constexpr uint16_t kF11 = 68;
constexpr uint16_t kF12 = 69;
constexpr uint16_t kPrintScreen = 70;
constexpr uint16_t kPause = 72;
constexpr uint16_t kKeypadMinus = 86;
constexpr uint16_t kKeypadPlus = 87;
constexpr uint16_t kKeypadEnter = 88;
constexpr uint16_t kMute = 127;
constexpr uint16_t kVolumeUp = 128;
constexpr uint16_t kVolumeDown = 129;
// SDL's numbers for the media keys of the consumer page.
constexpr uint16_t kAudioMute = 262;

struct DefaultKey {
  HostAction action;
  HostKey key;
};

// One row a key, so an action may have several. The second value asks for Alt: Enter is fullscreen
// with Alt held and no action without it.
constexpr std::array kDefaults{
    DefaultKey{HostAction::pause, {kPause}},
    DefaultKey{HostAction::pause, {kKeyP}},
    DefaultKey{HostAction::volume_down, {kMinus}},
    DefaultKey{HostAction::volume_down, {kKeypadMinus}},
    DefaultKey{HostAction::volume_down, {kVolumeDown}},
    DefaultKey{HostAction::volume_up, {kEqual}},
    DefaultKey{HostAction::volume_up, {kKeypadPlus}},
    DefaultKey{HostAction::volume_up, {kVolumeUp}},
    DefaultKey{HostAction::mute, {kKeyM}},
    DefaultKey{HostAction::mute, {kMute}},
    DefaultKey{HostAction::mute, {kAudioMute}},
    DefaultKey{HostAction::next_look, {kF10}},
    DefaultKey{HostAction::fullscreen, {kF11}},
    DefaultKey{HostAction::fullscreen, {kEnter, true}},
    DefaultKey{HostAction::fullscreen, {kKeypadEnter, true}},
    DefaultKey{HostAction::screenshot, {kF12}},
    DefaultKey{HostAction::speed_down, {kBracketLeft}},
    DefaultKey{HostAction::speed_up, {kBracketRight}},
    DefaultKey{HostAction::frame_advance, {kPeriod}},
    DefaultKey{HostAction::quick_save, {kF5}},
    DefaultKey{HostAction::quick_load, {kF9}},
    DefaultKey{HostAction::previous_slot, {kF6}},
    DefaultKey{HostAction::next_slot, {kF7}},
    DefaultKey{HostAction::clip, {kF8}},
    DefaultKey{HostAction::rewind, {kBackspace}},
};

struct ActionName {
  HostAction action;
  std::string_view name;
};

// HostAction::none has no row, so it is written as "none", but reading "none" back gives no action
// at all rather than HostAction::none.
constexpr std::array kActionNames{
    ActionName{HostAction::pause, "pause"},
    ActionName{HostAction::volume_down, "volume_down"},
    ActionName{HostAction::volume_up, "volume_up"},
    ActionName{HostAction::mute, "mute"},
    ActionName{HostAction::fullscreen, "fullscreen"},
    ActionName{HostAction::screenshot, "screenshot"},
    ActionName{HostAction::next_look, "next_look"},
    ActionName{HostAction::speed_down, "speed_down"},
    ActionName{HostAction::speed_up, "speed_up"},
    ActionName{HostAction::frame_advance, "frame_advance"},
    ActionName{HostAction::quick_save, "quick_save"},
    ActionName{HostAction::quick_load, "quick_load"},
    ActionName{HostAction::next_slot, "next_slot"},
    ActionName{HostAction::previous_slot, "previous_slot"},
    ActionName{HostAction::rewind, "rewind"},
    ActionName{HostAction::clip, "clip"},
};

// The keys a host may keep that the PC keyboard of the key table does not have.
struct OwnKeyName {
  std::string_view name;
  uint16_t usage;
};

constexpr std::array kOwnKeyNames{
    OwnKeyName{"F11", kF11},
    OwnKeyName{"F12", kF12},
    OwnKeyName{"PrintScreen", kPrintScreen},
    OwnKeyName{"Pause", kPause},
    OwnKeyName{"AudioVolumeMute", kMute},
    OwnKeyName{"AudioVolumeDown", kVolumeDown},
    OwnKeyName{"AudioVolumeUp", kVolumeUp},
};

constexpr std::string_view kAltPrefix = "alt+";

}  // namespace

HostKeys::HostKeys() {
  for (const DefaultKey& entry : kDefaults) bindings_.push_back({entry.key, entry.action});
}

// A binding with Alt wins at once when Alt is held, while a plain one is only remembered, as a row
// with Alt may still follow. Plain bindings ignore Alt: by default Alt+F5 still gives quick_save,
// and Alt+Enter gives fullscreen.
HostAction HostKeys::action(uint16_t usage, bool alt_held) const {
  HostAction found = HostAction::none;
  for (const Binding& binding : bindings_) {
    if (binding.key.usage != usage) continue;
    // A key bound with Alt is the more particular one when Alt is held.
    if (binding.key.alt && alt_held) return binding.action;
    if (!binding.key.alt) found = binding.action;
  }
  return found;
}

// Takes away the action's old keys and also takes the new ones from whatever action had them, so
// that a key does not stand for two actions. From the defaults, binding quick_save to F9 frees F5
// and leaves quick_load with no key. An empty list leaves the action unbound.
void HostKeys::bind(HostAction action, std::span<const HostKey> keys) {
  std::erase_if(bindings_, [&](const Binding& binding) {
    return binding.action == action ||
           std::find(keys.begin(), keys.end(), binding.key) != keys.end();
  });
  for (const HostKey& key : keys) bindings_.push_back({key, action});
}

// The keys come in the order they were bound, and the list is empty for an action with none.
std::vector<HostKey> HostKeys::keys(HostAction action) const {
  std::vector<HostKey> found;
  for (const Binding& binding : bindings_) {
    if (binding.action == action) found.push_back(binding.key);
  }
  return found;
}

HostAction host_action(const HostKeys& host_keys, const KeyMap& keys, uint16_t usage,
                       bool alt_held) {
  // A key remapped in the key map loses its host action here, though its binding stays in HostKeys
  // and counts again once the remapping is gone.
  return keys.remapped(usage) ? HostAction::none : host_keys.action(usage, alt_held);
}

std::string_view host_action_name(HostAction action) {
  for (const ActionName& entry : kActionNames) {
    if (entry.action == action) return entry.name;
  }
  return "none";
}

// Case does not matter, and an unknown name gives nullopt, so the caller can tell it from a real
// action.
std::optional<HostAction> host_action_by_name(std::string_view name) {
  for (const ActionName& entry : kActionNames) {
    if (same_ignoring_case(entry.name, name)) return entry.action;
  }
  return std::nullopt;
}

std::optional<HostKey> host_key_by_name(std::string_view name) {
  HostKey key{0, false};
  // The name must be longer than the prefix: "alt+" alone is not split and is looked up whole.
  // "Alt+F12" sets alt and leaves "F12", which the own names give as usage 69.
  if (name.size() > kAltPrefix.size() &&
      same_ignoring_case(name.substr(0, kAltPrefix.size()), kAltPrefix)) {
    key.alt = true;
    name.remove_prefix(kAltPrefix.size());
  }
  // The key table goes first, so a name found in both lists means the table's key.
  if (const KeyEntry* entry = key_by_setting_name(name)) {
    key.usage = entry->usage;
    return key;
  }
  for (const OwnKeyName& own : kOwnKeyNames) {
    if (same_ignoring_case(own.name, name)) {
      key.usage = own.usage;
      return key;
    }
  }
  // An unknown key gives nothing even after a good prefix; the alt already noted is dropped with
  // it.
  return std::nullopt;
}

}  // namespace vpc
