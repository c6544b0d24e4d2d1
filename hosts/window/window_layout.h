// Where the 320x200 picture goes in a window of any size: the largest rectangle of the shown
// shape (4:3 with aspect correction, else 8:5) that fits, centred with black bars, and the
// integer factors of the sharp nearest-neighbour stage that comes before the smooth final scale.
#pragma once
#include "machine/screen.h"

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
  bool operator==(const ScreenLayout&) const = default;
};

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

ScreenLayout screen_layout(PixelSize window, bool aspect, int max_texture_size);

}  // namespace vpc
