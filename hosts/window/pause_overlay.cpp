// PAUSED from its bitmap, two picture pixels a bitmap cell, scaled with the picture.
#include "pause_overlay.h"

#include <algorithm>
#include <vector>

#include "player/pause_banner.h"

namespace vpc {
namespace {

constexpr int kCellPicturePixels = 2;  // one bitmap cell is 2x2 pixels of the 320-wide picture
constexpr int kBorderCells = 2;

}  // namespace

void draw_pause_banner(SDL_Renderer* renderer, const SDL_Rect& picture) {
  if (picture.w <= 0 || picture.h <= 0) return;
  const int cell = std::max(1, picture.w * kCellPicturePixels / 320);
  const int box_w = (kBannerWidth + 2 * kBorderCells) * cell;
  const int box_h = (kBannerHeight + 2 * kBorderCells) * cell;
  const SDL_Rect box{picture.x + (picture.w - box_w) / 2, picture.y + (picture.h - box_h) / 2,
                     box_w, box_h};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 192);
  SDL_RenderFillRect(renderer, &box);
  std::vector<SDL_Rect> cells;
  for (int row = 0; row < kBannerHeight; ++row) {
    for (int column = 0; column < kBannerWidth; ++column) {
      if (kPauseBanner[row][column] != '#') continue;
      cells.push_back({box.x + (column + kBorderCells) * cell, box.y + (row + kBorderCells) * cell,
                       cell, cell});
    }
  }
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderFillRects(renderer, cells.data(), static_cast<int>(cells.size()));
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

}  // namespace vpc
