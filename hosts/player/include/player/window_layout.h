// Where the 320x200 picture goes in a window of any size, in each look: the rectangle of the
// shown shape (4:3 with aspect correction, else 8:5), centred with black bars, and the integer
// factors of the nearest-neighbour stage that comes before any smooth final scale.
#pragma once
#include <cstdint>

#include "machine/screen.h"
#include "player/settings.h"

namespace vpc {

constexpr int kAspectHeight = 240;  // 320x200 shown with the shape of 320x240

struct PixelSize {
  int w;
  int h;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x;
  int y;
  int w;
  int h;
  bool operator==(const PixelRect&) const = default;
};

struct ScreenLayout {
  PixelRect picture;  // inside the window; the rest is black
  // The picture is first enlarged by these whole factors without smoothing, to at least the
  // size of `picture` (as far as the largest texture allows), then scaled smoothly to it.
  int upscale_x;
  int upscale_y;
  // The CRT look: each picture row is upscale_y rows high, its lower ones scanlines.
  bool scanlines = false;
  bool operator==(const ScreenLayout&) const = default;
};

// Whether row `row` of the picture's rectangle is a scanline, with rows `factor` high: the
// lower half of each (the smaller half for an odd factor); none at a factor of 1.
inline bool is_scanline(int row, int factor) {
  return factor > 1 && row % factor >= (factor + 1) / 2;
}

// A scanline's colour: each of 0xAARRGGBB's colour bytes halved, the alpha kept.
inline uint32_t darken_scanline(uint32_t colour) {
  return (colour & 0xFF000000u) | (colour >> 1 & 0x007F7F7Fu);
}

// The window size at start: scale times 320x240, or 320x200 without aspect correction.
PixelSize initial_window_size(int scale, bool aspect);

// Room kept around the first window for a window manager's frame and title bar, which are not
// known before the window is shown.
inline constexpr PixelSize kFrameAllowance{16, 48};

// The scale of the first window. Asked for (1 or more): that scale, but never a window larger
// than the display. Not asked for (0): the largest whole scale whose window and frame fit the
// display's usable area (the part no panel covers). Always at least 1. A display of no known
// size leaves the asked scale, or kUnfittedScale.
inline constexpr int kUnfittedScale = 3;
int initial_scale(int asked, PixelSize usable, PixelSize display, bool aspect);

// The sharp look: the largest rectangle of the shown shape, any size. Pixel-perfect: whole
// factors only, 5 across by 6 down (or a multiple) for exact 4:3 where that fits, else the
// largest equal factors, never more rows than the shape wants; bars around. CRT: the largest
// whole factor down that fits with its row's width of the shown shape, smooth across. A window
// too small for one whole multiple shows the sharp look.
ScreenLayout screen_layout(PixelSize window, bool aspect, int max_texture_size,
                           Look look = Look::sharp);

}  // namespace vpc
