// The web host: the machine in a browser page. At each refresh it keeps emulated time in step
// with the page's clock (yielding to the browser while early), hands the changed picture to the
// canvas, the speaker's sound at the player's volume to Web Audio, and the page's inputs to the
// player's controls, the window's own: keys, touch pad, gamepads, pause, volume, and the states'
// keys and buttons (quick save and load, slots, rewind).
#pragma once
#include <memory>
#include <string>

#include "machine/machine.h"
#include "player/settings.h"
#include "recorders/sha256.h"
#include "web_key_settings.h"

namespace vpc {

// What the page's states need: the save files' version and data digest, and the slot whose
// save the game starts from (-1: none).
struct WebStates {
  std::string program_version;
  Digest data_digest{};
  int start_slot = -1;
};

// Starts listening to the page's inputs at once; `keys` gives the settings their key maps, and
// serves the Keys panel (pk_bind_key, pk_reset_keys, pk_keys_of) while the host lives.
std::unique_ptr<Host> make_web_host(PlayerSettings settings, PageKeySettings keys,
                                    const WebStates& states);

}  // namespace vpc
