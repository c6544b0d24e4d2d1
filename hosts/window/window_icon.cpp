// The helm icon handed to SDL at 64 x 64, which window managers scale down as they need.
#include "window_icon.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/assetgen/helm_icon.h"

namespace vpc {

void set_window_icon(SDL_Window* window) {
  constexpr int kSize = 64;
  std::vector<uint8_t> rgba = assetgen::helm_icon_rgba(kSize);
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> icon(
      SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kSize, kSize, 32, kSize * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  // An icon is a courtesy: a window without one works the same.
  if (icon) SDL_SetWindowIcon(window, icon.get());
}

}  // namespace vpc
