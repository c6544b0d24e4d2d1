// Letterboxed placement in each look, the whole factors of its nearest stage, and the first
// window's scale.
#include "player/window_layout.h"

#include <algorithm>
#include <optional>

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

namespace {

PixelRect centred(PixelSize window, int w, int h) {
  return {(window.w - w) / 2, (window.h - h) / 2, w, h};
}

ScreenLayout sharp_layout(PixelSize window, bool aspect, int max_texture_size) {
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
  return {centred(window, w, h), upscale(w, kScreenWidth, max_texture_size),
          upscale(h, kScreenHeight, max_texture_size)};
}

// Whole factors across and down; nothing when not even 1 by 1 fits.
std::optional<ScreenLayout> pixel_perfect_layout(PixelSize window, bool aspect) {
  const int most_across = window.w / kScreenWidth;
  const int most_down = window.h / kScreenHeight;
  int across = std::min(most_across, most_down);
  int down = across;
  // 320x200 at 5 by 6 is 1600x1200, exactly 4:3.
  const int exact = std::min(most_across / 5, most_down / 6);
  if (aspect && exact > 0) {
    across = 5 * exact;
    down = 6 * exact;
  } else if (aspect) {
    down = std::min(most_down, (across * 6 + 2) / 5);
  }
  if (across <= 0 || down <= 0) return std::nullopt;
  return ScreenLayout{centred(window, kScreenWidth * across, kScreenHeight * down), across, down};
}

// Whole factors down, the shown shape's width for them; nothing when not even 1 fits.
std::optional<ScreenLayout> crt_layout(PixelSize window, bool aspect, int max_texture_size) {
  const int shape_h = shown_height(aspect);
  for (int down = window.h / kScreenHeight; down > 0; --down) {
    const int h = kScreenHeight * down;
    // The shown shape's width at this height, to the nearest pixel.
    const int w = (h * kScreenWidth * 2 + shape_h) / (shape_h * 2);
    if (w > window.w) continue;
    return ScreenLayout{centred(window, w, h), upscale(w, kScreenWidth, max_texture_size), down,
                        down > 1};
  }
  return std::nullopt;
}

}  // namespace

ScreenLayout screen_layout(PixelSize window, bool aspect, int max_texture_size, Look look) {
  std::optional<ScreenLayout> whole;
  if (look == Look::pixel_perfect) whole = pixel_perfect_layout(window, aspect);
  if (look == Look::crt) whole = crt_layout(window, aspect, max_texture_size);
  return whole ? *whole : sharp_layout(window, aspect, max_texture_size);
}

}  // namespace vpc
