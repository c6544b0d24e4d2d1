// Keys and gamepad inputs to PC keys, host keys to their actions, and the settings written back.
#include "player/player_controls.h"

#include <algorithm>
#include <string>

#include "player/output_gain.h"

namespace vpc {

PlayerControls::PlayerControls(PlayerSettings settings, std::unique_ptr<SettingsSaver> saver)
    : settings_(std::move(settings)), saver_(std::move(saver)) {}

float PlayerControls::output_gain() const {
  if (paused() || settings_.mute) return 0.0f;
  return volume_gain(settings_.volume);
}

ScreenRequest PlayerControls::key_down(uint16_t usage, bool alt, Machine& machine) {
  const HostAction action = host_action(settings_.host_keys, settings_.keys, usage, alt);
  if (action == HostAction::rewind) rewind_key_ = usage;
  if (action != HostAction::none) return act(action, machine);
  const PcKey* pc_key = settings_.keys.pc_key(usage);
  if (pc_key == nullptr) return ScreenRequest::none;
  if (const auto change = keys_.press({KeySource::Kind::keyboard, usage}, *pc_key)) {
    send(machine, *change);
  }
  return ScreenRequest::none;
}

ScreenRequest PlayerControls::act(HostAction action, Machine& machine) {
  switch (action) {
    case HostAction::pause:
      toggle_pause(machine);
      return ScreenRequest::none;
    case HostAction::volume_down:
      set_volume(std::max(0, settings_.volume - kVolumeStep), false);
      return ScreenRequest::none;
    case HostAction::volume_up:
      set_volume(std::min(100, settings_.volume + kVolumeStep), false);
      return ScreenRequest::none;
    case HostAction::mute:
      set_volume(settings_.volume, !settings_.mute);
      return ScreenRequest::none;
    case HostAction::fullscreen:
      remember_fullscreen(!settings_.fullscreen);
      return ScreenRequest::toggle_fullscreen;
    case HostAction::screenshot:
      return ScreenRequest::screenshot;
    case HostAction::next_look:
      settings_.look = next_look(settings_.look);
      saver_->save({{"window", "look", look_name(settings_.look)}});
      return ScreenRequest::change_look;
    case HostAction::speed_down:
      speed_ = slower_speed(speed_);
      return ScreenRequest::change_speed;
    case HostAction::speed_up:
      speed_ = faster_speed(speed_);
      return ScreenRequest::change_speed;
    case HostAction::frame_advance:
      // In play the key pauses: the pictures are then stepped through one by one.
      if (paused()) return ScreenRequest::frame_advance;
      keys_.pause();
      return ScreenRequest::none;
    case HostAction::quick_save:
      return ScreenRequest::quick_save;
    case HostAction::quick_load:
      return ScreenRequest::quick_load;
    case HostAction::next_slot:
      return ScreenRequest::next_slot;
    case HostAction::previous_slot:
      return ScreenRequest::previous_slot;
    case HostAction::rewind:
      return ScreenRequest::rewind_held;
    case HostAction::clip:
      return ScreenRequest::clip;
    case HostAction::none:
      break;
  }
  return ScreenRequest::none;
}

ScreenRequest PlayerControls::key_up(uint16_t usage, Machine& machine) {
  if (rewind_key_ == usage) {
    rewind_key_.reset();
    return ScreenRequest::rewind_released;
  }
  if (const auto change = keys_.release({KeySource::Kind::keyboard, usage})) send(machine, *change);
  return ScreenRequest::none;
}

void PlayerControls::pad_input(KeySource source, PadInput input, bool down, Machine& machine) {
  const std::optional<PcKey> key = settings_.gamepad.key(input);
  std::optional<KeyChange> sent;
  if (!down)
    sent = keys_.release(source);
  else if (key)
    sent = keys_.press(source, *key);
  if (sent) send(machine, *sent);
}

void PlayerControls::touch(PcKey key, bool down, Machine& machine) {
  // The button is named by the key it plays, so its source is that key's own.
  const KeySource source{KeySource::Kind::touch,
                         static_cast<uint16_t>(key.code | (key.extended ? 0x100 : 0))};
  const std::optional<KeyChange> sent = down ? keys_.press(source, key) : keys_.release(source);
  if (sent) send(machine, *sent);
}

void PlayerControls::focus_lost() {
  if (!settings_.pause_on_focus_loss || paused()) return;
  keys_.pause();
  paused_by_focus_ = true;
}

void PlayerControls::focus_gained(Machine& machine) {
  if (paused_by_focus_) resume(machine);
}

void PlayerControls::send_repeats(Machine& machine) {
  if (paused()) return;
  while (const std::optional<PcKey> key = typematic_.take_due(machine.now())) {
    for (uint8_t byte : key_bytes(*key, true)) machine.queue_key(machine.now(), byte);
  }
}

void PlayerControls::toggle_pause(Machine& machine) {
  if (paused()) {
    resume(machine);
  } else {
    keys_.pause();
  }
}

void PlayerControls::resume(Machine& machine) {
  paused_by_focus_ = false;
  for (const KeyChange& change : keys_.resume()) send(machine, change);
}

void PlayerControls::send(Machine& machine, const KeyChange& change) {
  for (uint8_t byte : key_bytes(change.key, change.down)) machine.queue_key(machine.now(), byte);
  if (change.down) {
    typematic_.press(change.key, machine.now());
  } else {
    typematic_.release(change.key);
  }
}

void PlayerControls::went_back(const std::vector<PcKey>& held_then, Machine& machine) {
  const std::vector<PcKey> held_now = keys_.at_machine();
  const auto holds = [](const std::vector<PcKey>& keys, PcKey key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
  };
  for (PcKey key : held_then) {
    if (!holds(held_now, key)) send(machine, {key, false});
  }
  for (PcKey key : held_now) {
    if (!holds(held_then, key)) send(machine, {key, true});
  }
}

void PlayerControls::set_volume(int volume, bool mute) {
  std::vector<SettingValue> changed;
  if (volume != settings_.volume) changed.push_back({"sound", "volume", std::to_string(volume)});
  if (mute != settings_.mute) changed.push_back({"sound", "mute", mute ? "yes" : "no"});
  settings_.volume = volume;
  settings_.mute = mute;
  if (!changed.empty()) saver_->save(changed);
}

void PlayerControls::keys_hint_shown() {
  if (!settings_.keys_hint) return;
  settings_.keys_hint = false;
  saver_->save({{"window", "keys_hint", "no"}});
}

void PlayerControls::remember_fullscreen(bool fullscreen) {
  if (fullscreen == settings_.fullscreen) return;
  settings_.fullscreen = fullscreen;
  saver_->save({{"window", "fullscreen", fullscreen ? "yes" : "no"}});
}

void PlayerControls::set_keys(const KeyMap& keys, const HostKeys& host_keys) {
  settings_.keys = keys;
  settings_.host_keys = host_keys;
}

}  // namespace vpc
