// The state keeper's share of the host keys' requests, the same for every host that keeps
// states: a quick save or load, a slot step, the rewind held or let go.
#pragma once
#include "player/player_controls.h"
#include "states/state_keeper.h"

namespace vpc {

// True when the request was the keeper's, now asked of it.
inline bool hand_to_keeper(StateKeeper& keeper, ScreenRequest request) {
  switch (request) {
    case ScreenRequest::quick_save:
      keeper.quick_save();
      return true;
    case ScreenRequest::quick_load:
      keeper.quick_load();
      return true;
    case ScreenRequest::next_slot:
      keeper.select_slot(1);
      return true;
    case ScreenRequest::previous_slot:
      keeper.select_slot(-1);
      return true;
    case ScreenRequest::rewind_held:
      keeper.rewind(true);
      return true;
    case ScreenRequest::rewind_released:
      keeper.rewind(false);
      return true;
    default:
      return false;
  }
}

}  // namespace vpc
