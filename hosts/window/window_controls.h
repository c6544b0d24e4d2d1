// The player's controls in the window: SDL's keyboard, focus and game controller events handed
// to the player's controls as USB usages and gamepad inputs.
#pragma once
#include <SDL.h>
#include <vector>

#include <filesystem>
#include <optional>

#include "machine/machine.h"
#include "player/player_controls.h"
#include "player/settings.h"
#include "window_gamepad.h"

namespace vpc {

class WindowControls {
 public:
  WindowControls(PlayerSettings settings, std::optional<std::filesystem::path> settings_file);

  // One SDL event: its keys and gamepad inputs are queued as bytes at the machine's current
  // time (none while paused); the focus may pause or resume. Returns what the screen must do.
  ScreenRequest handle(const SDL_Event& event, Machine& machine);
  // The keyboard's repeats that have fallen due, queued.
  void send_repeats(Machine& machine) { player_.send_repeats(machine); }

  bool paused() const { return player_.paused(); }
  // A key is held that the keyboard repeats.
  bool holding() const { return player_.holding(); }
  std::vector<PcKey> keys_at_machine() const { return player_.keys_at_machine(); }
  void went_back(const std::vector<PcKey>& held_then, Machine& machine) {
    player_.went_back(held_then, machine);
  }
  // The sound card's level: the volume, or nothing when muted or paused.
  float output_gain() const { return player_.output_gain(); }
  // The pace of the emulated clock, in percent of real time.
  int speed() const { return player_.speed(); }
  // The settings as play has changed them (the look among them).
  const PlayerSettings& settings() const { return player_.settings(); }
  void keys_hint_shown() { player_.keys_hint_shown(); }

 private:
  PlayerControls player_;
  Gamepads gamepads_;
};

}  // namespace vpc
