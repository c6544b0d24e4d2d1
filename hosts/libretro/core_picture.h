// The picture a refresh shows, as the front-end takes it: 320x200 pixels of XRGB8888 through
// the DAC, text mode black. Only what changed since the last picture is converted again: in
// play the game redraws the whole screen every frame, but few of its pixels change.
#pragma once
#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace vpc {

class CorePicture {
 public:
  static constexpr int kPitchBytes = kScreenWidth * 4;

  // The display's pixels, rows kPitchBytes apart; valid until the next call.
  const uint32_t* show(const Display& display);

 private:
  static constexpr int kRows = 10 * kScreenWidth;  // the pixels compared first, at a time
  static constexpr int kBlock = 64;                // then compared, and converted, at a time

  void convert_all(const Display& display);

  bool converted_ = false;
  uint8_t mode_ = 0;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
  std::array<uint32_t, kDacColours> colours_{};
  std::array<uint32_t, kVideoMemoryBytes> rgb_{};
};

}  // namespace vpc
