// The player's controls, whatever the host: keyboard keys (by USB usage) and gamepad inputs as
// PC keys through the settings' key and gamepad maps, so the machine and a recording see only
// PC keys; the host's own keys; the keyboard's typematic repeat; the pause (by key or by a lost
// focus), the volume and the speed. Settings changed in play (volume, mute, full screen, the look,
// the keys' hint once shown) go to the host's settings saver.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "keys/typematic.h"
#include "machine/machine.h"
#include "player/gamepad_map.h"
#include "player/host_keys.h"
#include "player/play_speed.h"
#include "player/player_keys.h"
#include "player/settings.h"
#include "player/settings_saver.h"

namespace vpc {

// What a host key asks of the host.
enum class ScreenRequest {
  none,
  toggle_fullscreen,
  screenshot,
  change_look,
  change_speed,   // the speed() to pace the emulated clock at
  frame_advance,  // while paused: run on to the next picture the game shows, and pause again
  quick_save,     // a state into the current slot
  quick_load,     // the state of the current slot
  next_slot,
  previous_slot,
  rewind_held,      // the rewind's key went down
  rewind_released,  // and came up again
  clip,             // a video of the moments just played
};

class PlayerControls {
 public:
  // saver: never null.
  PlayerControls(PlayerSettings settings, std::unique_ptr<SettingsSaver> saver);

  // A keyboard key (its USB usage) goes down, with Alt held or not: a host key acts, any other
  // key the map knows is queued at the machine's current time (nothing new while paused). The
  // rewind's key asks for the rewind's end when it comes up.
  ScreenRequest key_down(uint16_t usage, bool alt, Machine& machine);
  ScreenRequest key_up(uint16_t usage, Machine& machine);
  // A gamepad input goes down or up; `source` is this input of this gamepad.
  void pad_input(KeySource source, PadInput input, bool down, Machine& machine);
  // A button of an on-screen pad that plays `key` goes down or up (never remapped).
  void touch(PcKey key, bool down, Machine& machine);
  // What a host key does, asked for by other means (a button of the page).
  ScreenRequest act(HostAction action, Machine& machine);
  // The host lost or regained the focus: a lost focus pauses (when the settings say so), and
  // the focus back resumes a pause the focus began.
  void focus_lost();
  void focus_gained(Machine& machine);
  // The keyboard's repeats that have fallen due, queued.
  void send_repeats(Machine& machine);

  bool paused() const { return keys_.paused(); }
  // A key is held that the keyboard repeats.
  bool holding() const { return typematic_.holding(); }
  // The sound card's level: the volume, or nothing when muted or paused.
  float output_gain() const;
  // The pace of the emulated clock, in percent of real time (play_speed.h); never saved.
  int speed() const { return speed_; }
  const PlayerSettings& settings() const { return settings_; }
  // The PC keys the machine has been told are down.
  std::vector<PcKey> keys_at_machine() const { return keys_.at_machine(); }
  // The machine went back to a state in which `held_then` were down: the keys held now and
  // those are brought in line (releases and presses queued now).
  void went_back(const std::vector<PcKey>& held_then, Machine& machine);
  // The keys' hint has been shown: it is not shown at the next start.
  void keys_hint_shown();
  // New key and host-key maps (the page's Keys panel). A key held now still lets go of the PC
  // key it sent.
  void set_keys(const KeyMap& keys, const HostKeys& host_keys);

 private:
  void toggle_pause(Machine& machine);
  void resume(Machine& machine);
  void set_volume(int volume, bool mute);
  void remember_fullscreen(bool fullscreen);
  void send(Machine& machine, const KeyChange& change);

  PlayerSettings settings_;
  std::unique_ptr<SettingsSaver> saver_;
  PlayerKeys keys_;
  TypematicRepeat typematic_;
  bool paused_by_focus_ = false;
  int speed_ = kFullSpeed;
  std::optional<uint16_t> rewind_key_;  // the key holding the rewind
};

}  // namespace vpc
