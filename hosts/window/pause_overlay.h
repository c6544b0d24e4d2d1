// The host's own marks over the picture, drawn after it and before it is presented, so the
// game's video memory, captures and screenshots never hold them: the word PAUSED in a dark box
// in the middle of the picture, and a message line in one at its lower left.
#pragma once
#include <SDL.h>

#include <string_view>
#include <vector>

namespace vpc {

// `picture` is the letterboxed rectangle the game's picture fills in the renderer's output.
void draw_pause_banner(SDL_Renderer* renderer, const SDL_Rect& picture);

// The message's box and its lit cells: one cell a picture pixel (at least one screen pixel),
// letters six cells apart with a two-cell border; characters past the picture's right edge are
// left out, and one the font lacks shows as '?'.
struct MessageMarks {
  SDL_Rect box;
  std::vector<SDL_Rect> cells;
};
MessageMarks message_marks(const SDL_Rect& picture, std::string_view text);
void draw_message(SDL_Renderer* renderer, const SDL_Rect& picture, std::string_view text);

}  // namespace vpc
