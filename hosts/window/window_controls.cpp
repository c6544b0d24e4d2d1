// Events to PC keys, host keys to their actions, and the settings written back.
#include "window_controls.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "machine/message.h"
#include "player/host_keys.h"
#include "player/output_gain.h"
#include "player/settings_writer.h"

namespace vpc {

WindowControls::WindowControls(PlayerSettings settings,
                               std::optional<std::filesystem::path> settings_file)
    : settings_(std::move(settings)), settings_file_(std::move(settings_file)) {}

float WindowControls::output_gain() const {
  if (paused() || settings_.mute) return 0.0f;
  return volume_gain(settings_.volume);
}

ScreenRequest WindowControls::handle(const SDL_Event& event, Machine& machine) {
  switch (event.type) {
    case SDL_KEYDOWN:
      // SDL's own auto-repeat is dropped: the keyboard's typematic repeat is emulated instead.
      if (event.key.repeat == 0) return key_down(event.key, machine);
      return ScreenRequest::none;
    case SDL_KEYUP:
      if (const auto change = keys_.release(
              {KeySource::Kind::keyboard, static_cast<uint16_t>(event.key.keysym.scancode)})) {
        send(machine, *change);
      }
      return ScreenRequest::none;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && settings_.pause_on_focus_loss &&
          !paused()) {
        keys_.pause();
        paused_by_focus_ = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && paused_by_focus_) {
        resume(machine);
      }
      return ScreenRequest::none;
    default:
      break;
  }
  for (const PadChange& change : gamepads_.handle(event)) {
    const std::optional<PcKey> key = settings_.gamepad.key(change.input);
    std::optional<KeyChange> sent;
    if (!change.down)
      sent = keys_.release(change.source);
    else if (key)
      sent = keys_.press(change.source, *key);
    if (sent) send(machine, *sent);
  }
  return ScreenRequest::none;
}

ScreenRequest WindowControls::key_down(const SDL_KeyboardEvent& key, Machine& machine) {
  // SDL's scancodes are the USB HID usage ids the key table is keyed by.
  const auto usage = static_cast<uint16_t>(key.keysym.scancode);
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  switch (host_action(usage, alt, settings_.keys.remapped(usage))) {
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
    case HostAction::none:
      break;
  }
  const PcKey* pc_key = settings_.keys.pc_key(usage);
  if (pc_key == nullptr) return ScreenRequest::none;
  if (const auto change = keys_.press({KeySource::Kind::keyboard, usage}, *pc_key)) {
    send(machine, *change);
  }
  return ScreenRequest::none;
}

void WindowControls::send_repeats(Machine& machine) {
  if (paused()) return;
  while (const std::optional<PcKey> key = typematic_.take_due(machine.now())) {
    for (uint8_t byte : key_bytes(*key, true)) machine.queue_key(machine.now(), byte);
  }
}

void WindowControls::toggle_pause(Machine& machine) {
  if (paused()) {
    resume(machine);
  } else {
    keys_.pause();
  }
}

void WindowControls::resume(Machine& machine) {
  paused_by_focus_ = false;
  for (const KeyChange& change : keys_.resume()) send(machine, change);
}

void WindowControls::send(Machine& machine, const KeyChange& change) {
  for (uint8_t byte : key_bytes(change.key, change.down)) machine.queue_key(machine.now(), byte);
  if (change.down) {
    typematic_.press(change.key, machine.now());
  } else {
    typematic_.release(change.key);
  }
}

void WindowControls::set_volume(int volume, bool mute) {
  std::vector<SettingValue> changed;
  if (volume != settings_.volume) changed.push_back({"sound", "volume", std::to_string(volume)});
  if (mute != settings_.mute) changed.push_back({"sound", "mute", mute ? "yes" : "no"});
  settings_.volume = volume;
  settings_.mute = mute;
  save(changed);
}

void WindowControls::remember_fullscreen(bool fullscreen) {
  if (fullscreen == settings_.fullscreen) return;
  settings_.fullscreen = fullscreen;
  save({{"window", "fullscreen", fullscreen ? "yes" : "no"}});
}

// The first write that fails is said once, and ends the write-back for the run: a read-only
// file or a full disk would otherwise warn again at every key press.
void WindowControls::save(const std::vector<SettingValue>& values) {
  if (values.empty() || !settings_file_) return;
  try {
    if (save_settings(*settings_file_, values) == SaveResult::never_saved) settings_file_.reset();
  } catch (const std::runtime_error& error) {
    print_message(std::string(error.what()) +
                  "; changes made in play are not saved for the rest of this run");
    settings_file_.reset();
  }
}

}  // namespace vpc
