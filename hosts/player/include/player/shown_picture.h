// The picture last put on the screen (mode, pixel indices and DAC), so that a refresh showing
// the very same picture presents nothing.
#pragma once
#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "machine/screen.h"

namespace vpc {

class ShownPicture {
 public:
  // True when the display shows exactly what was last remembered.
  bool same_as(const Display& display) const;
  void remember(const Display& display);
  // The window lost what it showed (exposed, resized, toggled): the next picture is presented.
  void forget() { valid_ = false; }

 private:
  bool valid_ = false;
  uint8_t mode_ = 0;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
};

}  // namespace vpc
