// Converting the display: the DAC's colours once per change of the DAC; a picture as it was
// costs one comparison of the video memory, and of one that changed only the eights of pixels
// that changed are converted again, found ten rows and then a block of 64 at a time.
#include "core_picture.h"

#include <algorithm>
#include <cstring>

namespace vpc {

const uint32_t* CorePicture::show(const Display& display) {
  const bool same_colours = converted_ && display.mode == mode_ &&
                            std::equal(display.dac.begin(), display.dac.end(), dac_.begin());
  if (!same_colours) {
    convert_all(display);
    return rgb_.data();
  }
  const uint8_t* now = display.pixels.data();
  if (display.mode != kModeGraphics) return rgb_.data();
  // Ten rows at a time, then within the rows that changed a block at a time, then its eights:
  // each with the C library's comparison, which uses the widest words the processor has.
  static_assert(kVideoMemoryBytes % kRows == 0 && kRows % kBlock == 0 && kBlock % 8 == 0);
  for (int rows = 0; rows < kVideoMemoryBytes; rows += kRows) {
    if (std::memcmp(pixels_.data() + rows, now + rows, kRows) == 0) continue;
    for (int at = rows; at < rows + kRows; at += kBlock) {
      if (std::memcmp(pixels_.data() + at, now + at, kBlock) == 0) continue;
      for (int w = at; w < at + kBlock; w += 8) {
        if (std::memcmp(pixels_.data() + w, now + w, 8) == 0) continue;
        std::memcpy(pixels_.data() + w, now + w, 8);
        for (int i = w; i < w + 8; ++i) rgb_[i] = colours_[now[i]];
      }
    }
  }
  return rgb_.data();
}

void CorePicture::convert_all(const Display& display) {
  converted_ = true;
  mode_ = display.mode;
  std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
  std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
  if (display.mode != kModeGraphics) {
    rgb_.fill(0);
    return;
  }
  for (int c = 0; c < kDacColours; ++c) {
    colours_[c] = uint32_t{dac_to_8bit(dac_[3 * c])} << 16 |
                  uint32_t{dac_to_8bit(dac_[3 * c + 1])} << 8 | dac_to_8bit(dac_[3 * c + 2]);
  }
  for (int i = 0; i < kVideoMemoryBytes; ++i) rgb_[i] = colours_[pixels_[i]];
}

}  // namespace vpc
