// PAUSED from its bitmap, two picture pixels a bitmap cell, scaled with the picture; messages
// in the host's font, one picture pixel a cell.
#include "pause_overlay.h"

#include <algorithm>
#include <vector>

#include "message_font.h"
#include "player/pause_banner.h"

namespace vpc {
namespace {

// In units of the 320-wide picture, so the banner keeps its proportion to the game at any window
// size.
constexpr int kCellPicturePixels = 2;  // one bitmap cell is 2x2 pixels of the 320-wide picture
constexpr int kBorderCells = 2;
// A glyph's five columns and one blank column that parts it from the next letter.
constexpr int kGlyphAdvance = kGlyphWidth + 1;
constexpr int kMessageMarginCells = 2;  // between the box and the picture's edges

}  // namespace

// Changes the renderer's draw colour and blend mode, so whoever draws next sets its own colour.
void draw_pause_banner(SDL_Renderer* renderer, const SDL_Rect& picture) {
  if (picture.w <= 0 || picture.h <= 0) return;
  // Whole pixels, rounded down: a picture 960 wide gives 960 * 2 / 320 = 6, and one 100 wide would
  // give 0, which the lower bound lifts to 1 so the word never vanishes.
  const int cell = std::max(1, picture.w * kCellPicturePixels / 320);
  const int box_w = (kBannerWidth + 2 * kBorderCells) * cell;
  const int box_h = (kBannerHeight + 2 * kBorderCells) * cell;
  const SDL_Rect box{picture.x + (picture.w - box_w) / 2, picture.y + (picture.h - box_h) / 2,
                     box_w, box_h};
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  // Black at 192 of 255 leaves about a quarter of the picture's light showing through the box.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 192);
  SDL_RenderFillRect(renderer, &box);
  // The ink squares are gathered first and filled in one call, not one call for each cell.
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

// Only computes rectangles and needs no renderer; draw_message paints them. A box of zero width
// means there is nothing to draw.
MessageMarks message_marks(const SDL_Rect& picture, std::string_view text) {
  MessageMarks marks{{0, 0, 0, 0}, {}};
  if (picture.w <= 0 || picture.h <= 0 || text.empty()) return marks;
  const int cell = std::max(1, picture.w / 320);
  // Counted in cells: both margins and both borders come off, and one is added back because the
  // last letter needs no gap after it. At 320 wide that is 320 - 4 - 4 + 1 = 313, room for 52
  // letters.
  const int room = picture.w / cell - 2 * kMessageMarginCells - 2 * kBorderCells + 1;
  const int shown = std::min(static_cast<int>(text.size()), std::max(0, room / kGlyphAdvance));
  // Also reached when the picture is too narrow for a single letter; the box is still all zeros
  // here.
  if (shown == 0) return marks;
  // For 52 letters at one pixel a cell: 52 * 6 - 1 + 4 = 315.
  const int box_w = (shown * kGlyphAdvance - 1 + 2 * kBorderCells) * cell;
  const int box_h = (kGlyphHeight + 2 * kBorderCells) * cell;
  marks.box = {picture.x + kMessageMarginCells * cell,
               picture.y + picture.h - kMessageMarginCells * cell - box_h, box_w, box_h};
  for (int i = 0; i < shown; ++i) {
    const auto* glyph = message_glyph(text[static_cast<size_t>(i)]);
    // The glyph is used at once below, so the font must keep its '?'.
    if (glyph == nullptr) glyph = message_glyph('?');
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if ((*glyph)[static_cast<size_t>(row)][static_cast<size_t>(column)] != '#') continue;
        marks.cells.push_back({marks.box.x + (kBorderCells + i * kGlyphAdvance + column) * cell,
                               marks.box.y + (kBorderCells + row) * cell, cell, cell});
      }
    }
  }
  return marks;
}

void draw_message(SDL_Renderer* renderer, const SDL_Rect& picture, std::string_view text) {
  const MessageMarks marks = message_marks(picture, text);
  if (marks.box.w <= 0) return;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 192);
  SDL_RenderFillRect(renderer, &marks.box);
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderFillRects(renderer, marks.cells.data(), static_cast<int>(marks.cells.size()));
  // Blending goes back to off, as draw_pause_banner and SdlScreen's scanlines also leave it.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
}

}  // namespace vpc
