// The gain's glide, one step a sample.
#include "player/output_gain.h"

#include <algorithm>
#include <cmath>

namespace vpc {

float volume_gain(int percent) {
  const float share = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  return share * share;
}

void OutputGain::apply(std::span<int16_t> samples) {
  const float target = target_.load(std::memory_order_relaxed);
  constexpr float kStep = 1.0f / kRampSamples;
  for (int16_t& sample : samples) {
    if (gain_ < target)
      gain_ = std::min(target, gain_ + kStep);
    else if (gain_ > target)
      gain_ = std::max(target, gain_ - kStep);
    sample = static_cast<int16_t>(std::lround(static_cast<float>(sample) * gain_));
  }
}

}  // namespace vpc
