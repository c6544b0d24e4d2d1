// The web host: the machine in a browser page. At each refresh it keeps emulated time in step
// with the page's clock (yielding to the browser while early), hands the changed picture to the
// canvas, the speaker's sound at the player's volume to Web Audio, and the page's inputs to the
// player's controls, the window's own: keys, touch pad, gamepads, pause, volume.
#pragma once
#include <memory>

#include "machine/machine.h"
#include "player/settings.h"

namespace vpc {

// Starts listening to the page's inputs at once.
std::unique_ptr<Host> make_web_host(PlayerSettings settings);

}  // namespace vpc
