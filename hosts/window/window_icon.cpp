// The helm icon handed to SDL at 64 x 64, which window managers scale down as they need.
#include "window_icon.h"

#include <memory>
#include <vector>

#include "window_icon_pixels.h"

namespace vpc {

void set_window_icon(SDL_Window* window) {
  // SDL's surface takes its pixels as writable, so it gets a copy.
  std::vector<uint8_t> rgba(kWindowIconRgba.begin(), kWindowIconRgba.end());
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> icon(
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kWindowIconSize, kWindowIconSize, 32,
                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  // An icon is a courtesy: a window without one works the same.
  if (icon) SDL_SetWindowIcon(window, icon.get());
}

}  // namespace vpc
