// The page's inputs into the host's inbox while the listener lives: the keyboard by its
// KeyboardEvent.code (through the one key table), the focus and the page's visibility, and the
// exports the page's script calls for the touch pad, the gamepads and its buttons. Each input
// wakes a host that rests.
#pragma once
#include "player/settings.h"
#include "web_inbox.h"

namespace vpc {

class PageListener {
 public:
  // settings: the key maps, as the host has them now; game_waits_for_key: true while the game
  // waits for any key (then every key is the game's).
  PageListener(PageInbox& inbox, const PlayerSettings& settings, const bool& game_waits_for_key);
  ~PageListener();
  PageListener(const PageListener&) = delete;
  PageListener& operator=(const PageListener&) = delete;
};

}  // namespace vpc
