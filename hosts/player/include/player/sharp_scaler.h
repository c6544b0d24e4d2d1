// The looks worked out on the processor, for the window's renderers that would scale in
// software anyway and for the video files: each pixel of the letterboxed rectangle is the
// bilinear sample of the picture enlarged by whole factors without smoothing, as the two passes
// on a graphics card give it, but in one pass and only where the enlarged picture's rows or
// columns meet; the CRT look then darkens its scanlines.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "machine/screen.h"
#include "player/window_layout.h"

namespace vpc {

class SharpScaler {
 public:
  // Scales the 320x200 picture (one 0xAARRGGBB value a pixel) to size, through the whole
  // factors upscale_x and upscale_y; rows of the result are `pitch` values apart in out.
  void scale(std::span<const uint32_t, kVideoMemoryBytes> picture, PixelSize size, int upscale_x,
             int upscale_y, uint32_t* out, int pitch);
  // The picture as the layout's rectangle shows it: scaled, and its scanlines darkened.
  void draw(std::span<const uint32_t, kVideoMemoryBytes> picture, const ScreenLayout& layout,
            uint32_t* out, int pitch);

 private:
  // Where one output column or row samples the enlarged picture: the two picture columns or
  // rows it lies between and the weight of the second, in 256ths.
  struct Tap {
    int first;
    int second;
    uint32_t weight;
  };
  static std::vector<Tap> taps(int out_length, int picture_length, int factor);
  void scale_row(std::span<const uint32_t> source, std::vector<uint32_t>& row) const;

  PixelSize size_{0, 0};
  int upscale_x_ = 0;
  int upscale_y_ = 0;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> first_row_;
  std::vector<uint32_t> second_row_;
};

}  // namespace vpc
