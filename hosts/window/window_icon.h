// The window's icon: the same helm that the installed icon files show.
#pragma once
#include <SDL.h>

namespace vpc {

void set_window_icon(SDL_Window* window);

}  // namespace vpc
