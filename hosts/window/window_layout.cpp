// Letterboxed placement, the two-stage sharp scaling factors and the first window's scale.
#include "window_layout.h"

#include <algorithm>

namespace vpc {
namespace {

int shown_height(bool aspect) {
  return aspect ? kAspectHeight : kScreenHeight;
}

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

// The largest whole factor that keeps `source * factor` within the texture limit.
int upscale(int target, int source, int max_texture_size) {
  return std::clamp(ceil_div(target, source), 1, std::max(1, max_texture_size / source));
}

}  // namespace

PixelSize initial_window_size(int scale, bool aspect) {
  return {kScreenWidth * scale, shown_height(aspect) * scale};
}

namespace {

// The largest whole scale whose window fits within `room`, or 0.
int largest_scale_within(PixelSize room, bool aspect) {
  return std::max(0, std::min(room.w / kScreenWidth, room.h / shown_height(aspect)));
}

}  // namespace

int initial_scale(int asked, PixelSize usable, PixelSize display, bool aspect) {
  if (display.w <= 0 || display.h <= 0) return asked > 0 ? asked : kUnfittedScale;
  if (asked > 0) return std::max(1, std::min(asked, largest_scale_within(display, aspect)));
  const PixelSize room{usable.w - kFrameAllowance.w, usable.h - kFrameAllowance.h};
  return std::max(1, largest_scale_within(room, aspect));
}

ScreenLayout screen_layout(PixelSize window, bool aspect, int max_texture_size) {
  const int shape_w = kScreenWidth;
  const int shape_h = shown_height(aspect);
  int w = window.w;
  int h = window.h;
  // Whichever side limits the fit keeps its full length; the other is rounded to the nearest
  // pixel of the shape's ratio.
  if (window.w * shape_h > window.h * shape_w) {
    w = (window.h * shape_w * 2 + shape_h) / (shape_h * 2);
  } else {
    h = (window.w * shape_h * 2 + shape_w) / (shape_w * 2);
  }
  const PixelRect picture{(window.w - w) / 2, (window.h - h) / 2, w, h};
  return {picture, upscale(w, kScreenWidth, max_texture_size),
          upscale(h, kScreenHeight, max_texture_size)};
}

}  // namespace vpc
