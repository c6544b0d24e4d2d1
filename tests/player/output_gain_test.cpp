// The output level: the volume's square law, and a glide to each new target that neither jumps
// (a click) nor steps in coarse stairs (zipper noise).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/output_gain.h"

namespace vpc {
namespace {

TEST(OutputGain, VolumeFollowsASquareLaw) {
  EXPECT_FLOAT_EQ(volume_gain(100), 1.0f);
  EXPECT_FLOAT_EQ(volume_gain(50), 0.25f);
  EXPECT_FLOAT_EQ(volume_gain(0), 0.0f);
  EXPECT_FLOAT_EQ(volume_gain(150), 1.0f);
  EXPECT_FLOAT_EQ(volume_gain(-5), 0.0f);
}

TEST(OutputGain, GlidesToEachTargetWithinTenMilliseconds) {
  constexpr int16_t kLevel = 20000;
  OutputGain gain;
  for (const float target : {0.0f, 0.25f, 1.0f, 0.81f, 0.0f}) {
    SCOPED_TRACE(target);
    gain.set_target(target);
    std::vector<int16_t> samples(OutputGain::kRampSamples + 10, kLevel);
    gain.apply(samples);
    // No sample moves by more than one step of the glide from the one before.
    for (size_t i = 1; i < samples.size(); ++i) {
      EXPECT_LE(std::abs(samples[i] - samples[i - 1]), kLevel / OutputGain::kRampSamples + 1);
    }
    EXPECT_EQ(samples.back(), std::lround(kLevel * target));
  }
}

TEST(OutputGain, ThePauseFadesTheTailOut) {
  OutputGain gain(volume_gain(80));
  gain.set_target(0.0f);
  std::vector<int16_t> tail(1000, -30000);
  gain.apply(tail);
  EXPECT_LT(tail.front(), -19000);  // starts at the volume's level
  EXPECT_EQ(tail[OutputGain::kRampSamples], 0);
  EXPECT_EQ(tail.back(), 0);
}

}  // namespace
}  // namespace vpc
