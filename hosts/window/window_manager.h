// Whether a window manager looks after the window. Without one (a bare X server, a kiosk),
// nobody grants SDL's request for full screen: SDL then takes the window for the display's
// size while it keeps its own, so the program places and sizes the window itself instead.
#pragma once
#include <SDL.h>

namespace vpc {

// True unless the window is on an X11 display whose root names no EWMH window manager
// (_NET_SUPPORTING_WM_CHECK); Wayland's compositor and the other systems always manage.
bool window_manager_present(SDL_Window* window);

}  // namespace vpc
