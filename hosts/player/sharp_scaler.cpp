// The taps are worked out once a size; a picture row is scaled across once however many output
// rows sample it, and rows are blended only where the enlarged picture's rows meet.
#include "player/sharp_scaler.h"

#include <algorithm>
#include <cmath>

namespace vpc {
namespace {

// a and b mixed with weight w/256 of b, the four bytes at once in two halves.
uint32_t mix(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t odd = ((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8 & 0x00FF00FFu;
  const uint32_t even = ((a >> 8 & 0x00FF00FFu) * v + (b >> 8 & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return odd | even;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int out_length, int picture_length, int factor) {
  const int enlarged = picture_length * factor;
  std::vector<Tap> taps(static_cast<size_t>(std::max(out_length, 0)));
  for (int i = 0; i < out_length; ++i) {
    // The centre of output pixel i in the enlarged picture's pixels, as a texture sampler
    // places it, clamped at the edges.
    const double at = std::clamp((i + 0.5) * enlarged / out_length - 0.5, 0.0, enlarged - 1.0);
    const int left = static_cast<int>(std::floor(at));
    const int right = std::min(left + 1, enlarged - 1);
    const auto weight = static_cast<uint32_t>(std::lround((at - left) * 256.0));
    taps[static_cast<size_t>(i)] = {left / factor, right / factor, weight};
  }
  return taps;
}

void SharpScaler::scale_row(std::span<const uint32_t> source, std::vector<uint32_t>& row) const {
  for (size_t x = 0; x < columns_.size(); ++x) {
    const Tap& tap = columns_[x];
    const uint32_t a = source[static_cast<size_t>(tap.first)];
    row[x] =
        tap.first == tap.second ? a : mix(a, source[static_cast<size_t>(tap.second)], tap.weight);
  }
}

void SharpScaler::scale(std::span<const uint32_t, kVideoMemoryBytes> picture, PixelSize size,
                        int upscale_x, int upscale_y, uint32_t* out, int pitch) {
  if (!(size == size_) || upscale_x != upscale_x_ || upscale_y != upscale_y_) {
    size_ = size;
    upscale_x_ = upscale_x;
    upscale_y_ = upscale_y;
    columns_ = taps(size.w, kScreenWidth, upscale_x);
    rows_ = taps(size.h, kScreenHeight, upscale_y);
    first_row_.assign(columns_.size(), 0);
    second_row_.assign(columns_.size(), 0);
  }
  const auto source_row = [&](int y) {
    return picture.subspan(static_cast<size_t>(y) * kScreenWidth, kScreenWidth);
  };
  int first = -1;  // the picture rows now in first_row_ and second_row_
  int second = -1;
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& tap = rows_[y];
    if (tap.first != first) {
      if (tap.first == second) {
        first_row_.swap(second_row_);
        std::swap(first, second);
      } else {
        scale_row(source_row(tap.first), first_row_);
        first = tap.first;
      }
    }
    uint32_t* line = out + static_cast<ptrdiff_t>(y) * pitch;
    if (tap.second == tap.first || tap.weight == 0) {
      std::copy(first_row_.begin(), first_row_.end(), line);
      continue;
    }
    if (tap.second != second) {
      scale_row(source_row(tap.second), second_row_);
      second = tap.second;
    }
    for (size_t x = 0; x < first_row_.size(); ++x) {
      line[x] = mix(first_row_[x], second_row_[x], tap.weight);
    }
  }
}

void SharpScaler::draw(std::span<const uint32_t, kVideoMemoryBytes> picture,
                       const ScreenLayout& layout, uint32_t* out, int pitch) {
  const PixelSize size{layout.picture.w, layout.picture.h};
  scale(picture, size, layout.upscale_x, layout.upscale_y, out, pitch);
  if (!layout.scanlines) return;
  for (int y = 0; y < size.h; ++y) {
    if (!is_scanline(y, layout.upscale_y)) continue;
    uint32_t* row = out + static_cast<ptrdiff_t>(y) * pitch;
    std::transform(row, row + size.w, row, darken_scanline);
  }
}

}  // namespace vpc
