// Gamepads through SDL's game controller API, plugged in and out while the game runs: each
// button and each direction of the left stick becomes a press or release of a gamepad input,
// which the settings' gamepad map turns into PC keys.
#pragma once
#include <SDL.h>

#include <bitset>
#include <vector>

#include "player/gamepad_map.h"
#include "player/player_keys.h"

namespace vpc {

struct PadChange {
  KeySource source;  // this input of this gamepad
  PadInput input;
  bool down;
};

class Gamepads {
 public:
  // Starts SDL's game controller subsystem; without it there are simply no gamepads.
  Gamepads();
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The inputs a controller event presses or releases; a gamepad pulled out releases all its
  // inputs still down. Other events give nothing.
  std::vector<PadChange> handle(const SDL_Event& event);

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
    StickAxis x, y;
    std::bitset<kPadInputs> down;
  };
  Pad* find(SDL_JoystickID id);
  static void change(Pad& pad, PadInput input, bool down, std::vector<PadChange>& changes);
  static void stick(Pad& pad, StickAxis& axis, int position, PadInput negative, PadInput positive,
                    std::vector<PadChange>& changes);

  bool started_ = false;
  std::vector<Pad> pads_;
};

}  // namespace vpc
