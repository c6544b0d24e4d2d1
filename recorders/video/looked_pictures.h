// A video's pictures in one of the window's looks: the frame a window of scale times 320x240
// shows the picture in (its rectangle alone, without bars), with the window's own scaler, and
// the pixel aspect that shows the frame 4:3.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/screen.h"
#include "player/look.h"
#include "player/sharp_scaler.h"
#include "player/window_layout.h"

namespace vpc {

class LookedPictures {
 public:
  // `even`: the frame's width and height made even (for quarter-size colour), the column or
  // row added black.
  LookedPictures(int scale, Look look, bool even);

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel aspect as a fraction, in lowest terms.
  int aspect_numerator() const { return aspect_numerator_; }
  int aspect_denominator() const { return aspect_denominator_; }

  // The picture (`colours` the DAC as 0xFFRRGGBB) into the frame at `out`, rows `pitch`
  // values apart.
  void draw(std::span<const uint8_t, kVideoMemoryBytes> pixels,
            const std::array<uint32_t, kDacColours>& colours, uint32_t* out, int pitch);

 private:
  ScreenLayout layout_;
  int width_;
  int height_;
  int aspect_numerator_ = 1;
  int aspect_denominator_ = 1;
  SharpScaler scaler_;
  std::vector<uint32_t> rgb_;  // the picture in its colours
};

}  // namespace vpc
