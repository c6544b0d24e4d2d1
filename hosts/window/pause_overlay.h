// The host's own marks over the picture, drawn after it and before it is presented, so the
// game's video memory, captures and screenshots never hold them: the word PAUSED in a dark box
// in the middle of the picture.
#pragma once
#include <SDL.h>

namespace vpc {

// `picture` is the letterboxed rectangle the game's picture fills in the renderer's output.
void draw_pause_banner(SDL_Renderer* renderer, const SDL_Rect& picture);

}  // namespace vpc
