// Comparing a refresh's picture with the one last shown. Text mode shows black whatever its
// memory holds, so only the mode counts there.
#include "player/shown_picture.h"

#include <algorithm>

#include "machine/screen.h"

namespace vpc {

bool ShownPicture::same_as(const Display& display) const {
  if (!valid_ || display.mode != mode_) return false;
  if (display.mode != kModeGraphics) return true;
  return std::equal(pixels_.begin(), pixels_.end(), display.pixels.begin()) &&
         std::equal(dac_.begin(), dac_.end(), display.dac.begin());
}

void ShownPicture::remember(const Display& display) {
  valid_ = true;
  mode_ = display.mode;
  std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
  std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
}

}  // namespace vpc
