// The player's controls in the window: the keyboard and any gamepads as PC keys (through the
// settings' key and gamepad maps, so the machine and a recording see only PC keys), the host's
// own keys, the pause and the volume. Settings changed in play (volume, mute, full screen) are
// written back to the file.
#pragma once
#include <SDL.h>

#include <filesystem>
#include <optional>

#include "keys/typematic.h"
#include "machine/machine.h"
#include "player/player_keys.h"
#include "player/settings.h"
#include "player/settings_writer.h"
#include "window_gamepad.h"

namespace vpc {

// What a host key asks of the screen.
enum class ScreenRequest { none, toggle_fullscreen, screenshot };

class WindowControls {
 public:
  WindowControls(PlayerSettings settings, std::optional<std::filesystem::path> settings_file);

  // One SDL event: its keys and gamepad inputs are queued as bytes at the machine's current
  // time (none while paused); the focus may pause or resume. Returns what the screen must do.
  ScreenRequest handle(const SDL_Event& event, Machine& machine);
  // The keyboard's repeats that have fallen due, queued.
  void send_repeats(Machine& machine);

  bool paused() const { return keys_.paused(); }
  // A key is held that the keyboard repeats.
  bool holding() const { return typematic_.holding(); }
  // The sound card's level: the volume, or nothing when muted or paused.
  float output_gain() const;

 private:
  ScreenRequest key_down(const SDL_KeyboardEvent& key, Machine& machine);
  void toggle_pause(Machine& machine);
  void resume(Machine& machine);
  void set_volume(int volume, bool mute);
  void remember_fullscreen(bool fullscreen);
  void send(Machine& machine, const KeyChange& change);
  void save(const std::vector<SettingValue>& values);

  PlayerSettings settings_;
  std::optional<std::filesystem::path> settings_file_;  // none: changes are not saved
  PlayerKeys keys_;
  TypematicRepeat typematic_;
  Gamepads gamepads_;
  bool paused_by_focus_ = false;
};

}  // namespace vpc
