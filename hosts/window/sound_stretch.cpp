// Linear interpolation at a fixed step: each sample in gives the samples out that fall
// between the one before it and itself.
#include "sound_stretch.h"

namespace vpc {

void SoundStretch::stretch(std::span<const int16_t> in, std::vector<int16_t>& out) {
  for (const int16_t sample : in) {
    // Two zeros in a row at full speed: moving the phase costs no sample and changes none.
    if (speed_ == kWhole && last_ == 0 && sample == 0) phase_ = kWhole;
    for (; phase_ <= kWhole; phase_ += speed_) {
      out.push_back(static_cast<int16_t>(last_ + (sample - last_) * phase_ / kWhole));
    }
    phase_ -= kWhole;
    last_ = sample;
  }
}

}  // namespace vpc
