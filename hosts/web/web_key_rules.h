// Which keys the page keeps from the browser: those the game reads (any key while the game
// waits for one; else only the keys of play) and the host keys (F5, F6, F7, F9 and Backspace
// among them: the states). Browser shortcuts (with Ctrl or the system key) and every other key,
// Tab, F1 to F4 and F8 among them, reach the browser (and the machine too, as on a PC).
#pragma once
#include <cstdint>

#include "player/host_keys.h"
#include "player/key_map.h"

namespace vpc {

// The host keys of the page: the window's, less those of what the page does not do (slow
// motion, frame advance and clips), which are left to the browser and the game.
HostKeys page_host_keys();
// Takes from `keys` every key of what the page does not do, whatever the settings gave it.
void limit_to_page(HostKeys& keys);

bool page_keeps_key(uint16_t usage, bool alt, bool shortcut, const HostKeys& host_keys,
                    const KeyMap& keys, bool game_waits_for_key);

}  // namespace vpc
