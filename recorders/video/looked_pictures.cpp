// The look's layout is the window's for a window of the video's size; no texture limit
// applies to a picture drawn on the processor.
#include "looked_pictures.h"

#include <algorithm>
#include <numeric>

namespace vpc {
namespace {

constexpr int kNoTextureLimit = 1 << 16;

}  // namespace

LookedPictures::LookedPictures(int scale, Look look, bool even)
    : layout_(screen_layout({kScreenWidth * scale, kAspectHeight * scale}, true, kNoTextureLimit,
                            look)),
      width_(layout_.picture.w + (even ? layout_.picture.w % 2 : 0)),
      height_(layout_.picture.h + (even ? layout_.picture.h % 2 : 0)),
      rgb_(kVideoMemoryBytes) {
  // Pixels of aspect 4h:3w show w x h as 4:3.
  const int common = std::gcd(4 * height_, 3 * width_);
  aspect_numerator_ = 4 * height_ / common;
  aspect_denominator_ = 3 * width_ / common;
}

void LookedPictures::draw(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                          const std::array<uint32_t, kDacColours>& colours, uint32_t* out,
                          int pitch) {
  for (int i = 0; i < kVideoMemoryBytes; ++i) rgb_[i] = colours[pixels[i]];
  scaler_.draw(std::span<const uint32_t, kVideoMemoryBytes>(rgb_), layout_, out, pitch);
  const int w = layout_.picture.w;
  const int h = layout_.picture.h;
  for (int y = 0; y < h && w < width_; ++y)
    out[static_cast<ptrdiff_t>(y) * pitch + w] = 0xFF000000u;
  if (h < height_)
    std::fill(out + static_cast<ptrdiff_t>(h) * pitch,
              out + static_cast<ptrdiff_t>(h) * pitch + width_, 0xFF000000u);
}

}  // namespace vpc
