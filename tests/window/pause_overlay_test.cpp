// The PAUSED banner on a software renderer: in the middle of the picture, its letters white
// on a dark box, nothing drawn outside the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "pause_overlay.h"
#include "player/pause_banner.h"

namespace vpc {
namespace {

TEST(PauseBanner, DrawnInTheMiddleOfThePictureAndNowhereElse) {
  constexpr int kW = 640, kH = 480;
  const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888), SDL_FreeSurface);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  const std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer(
      SDL_CreateSoftwareRenderer(surface.get()), SDL_DestroyRenderer);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  // A mid-grey picture letterboxed at 640x400, 40 rows below the top.
  SDL_SetRenderDrawColor(renderer.get(), 128, 128, 128, 255);
  SDL_RenderClear(renderer.get());
  draw_pause_banner(renderer.get(), SDL_Rect{0, 40, 640, 400});

  const auto pixel = [&](int x, int y) {
    return static_cast<const uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
  };
  int white = 0, grey = 0, dark = 0;
  int left = kW, right = -1, top = kH, bottom = -1;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint32_t p = pixel(x, y) & 0xFFFFFF;
      if (p == 0x808080) {
        ++grey;
        continue;
      }
      (p == 0xFFFFFF ? white : dark)++;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Cells of 4x4 screen pixels (two picture pixels at this size), a two-cell border.
  int lit = 0;
  for (const std::string_view row : kPauseBanner)
    lit += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  EXPECT_EQ(white, lit * 16);
  const int box_w = (kBannerWidth + 4) * 4, box_h = (kBannerHeight + 4) * 4;
  EXPECT_EQ(white + dark, box_w * box_h);
  EXPECT_EQ(right - left + 1, box_w);
  EXPECT_EQ(bottom - top + 1, box_h);
  EXPECT_EQ(left, (kW - box_w) / 2);
  EXPECT_EQ(top, 40 + (400 - box_h) / 2);
}

}  // namespace
}  // namespace vpc
