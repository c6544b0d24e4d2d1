// Slow motion's sound: samples stretched by linear interpolation, exactly 100 / speed samples
// out for each one in, the same samples at full speed, and no step between two samples out
// larger than the sound's own steps however the speed changes while it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "machine/hardware.h"
#include "sound/speaker_renderer.h"
#include "sound_stretch.h"

namespace vpc {
namespace {

int largest_step(const std::vector<int16_t>& samples) {
  int largest = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  }
  return largest;
}

TEST(SoundStretch, EachSpeedGivesItsShareOfSamplesBetweenTheOnesIn) {
  struct Case {
    int speed;
    std::vector<int16_t> out;  // for 0, 400, 800, 1200 after a silence
  };
  const Case cases[] = {
      {100, {0, 400, 800, 1200}},
      {50, {0, 200, 400, 600, 800, 1000, 1200}},
      {25, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200}},
      {75, {0, 300, 600, 900, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    SoundStretch stretch;
    stretch.set_speed(c.speed);
    std::vector<int16_t> out;
    stretch.stretch(std::vector<int16_t>{0, 400, 800, 1200}, out);
    EXPECT_EQ(out, c.out);
    // Long runs, in pieces of any size, come out 100 / speed times as long, never a sample
    // more or less: the first sample out is the first in, then one every speed / 100.
    const std::vector<int16_t> more(300, 7);
    size_t in = 4;
    for (size_t piece = 0; piece < 30; ++piece) {
      stretch.stretch(std::span(more).first(piece * 7), out);
      in += piece * 7;
    }
    EXPECT_EQ(out.size(), (in - 1) * 100 / static_cast<size_t>(c.speed) + 1);
  }
}

TEST(SoundStretch, ChangesWhileATonePlaysMakeNoStepAndFullSpeedComesBackExact) {
  SpeakerRenderer renderer;
  renderer.port_write(0, kPortPitControl, 0xB6);
  renderer.port_write(0, kPortPitChannel2, 0xA9);
  renderer.port_write(0, kPortPitChannel2, 0x04);  // about 1000 Hz
  renderer.port_write(0, kPortSpeakerControl, 0x03);
  renderer.port_write(60 * kTicksPerMs, kPortSpeakerControl, 0x00);
  renderer.port_write(80 * kTicksPerMs, kPortSpeakerControl, 0x03);
  SoundStretch stretch;
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  // A change every 481 samples of the tone, in the middle of its waves, then full speed.
  constexpr Ticks kTicksPerSample = kTicksPerSecond / kSampleRate;
  const int speeds[] = {100, 75, 25, 50, 75};
  for (int i = 0; i < 5; ++i) {
    stretch.set_speed(speeds[i]);
    const size_t from = in.size();
    renderer.render_until((i + 1) * 481 * kTicksPerSample, in);
    stretch.stretch(std::span(in).subspan(from), out);
  }
  stretch.set_speed(100);
  const size_t full_from_in = in.size();
  const size_t full_from_out = out.size();
  renderer.render_until(120 * kTicksPerMs, in);
  stretch.stretch(std::span(in).subspan(full_from_in), out);
  ASSERT_GT(largest_step(in), 1000) << "no tone";
  EXPECT_LE(largest_step(out), largest_step(in));
  // The samples of the second tone, after the silence, pass as they are.
  const std::vector<int16_t> full_in(in.begin() + static_cast<long>(full_from_in), in.end());
  const std::vector<int16_t> full_out(out.begin() + static_cast<long>(full_from_out), out.end());
  ASSERT_EQ(full_out.size(), full_in.size());
  const size_t second_tone = 80 * kSampleRate / 1000 - full_from_in;
  EXPECT_TRUE(std::equal(full_in.begin() + static_cast<long>(second_tone), full_in.end(),
                         full_out.begin() + static_cast<long>(second_tone)));
  EXPECT_FALSE(std::equal(full_in.begin(), full_in.begin() + 100, full_out.begin()))
      << "the tone's end at full speed was already on whole samples: nothing was checked";
}

}  // namespace
}  // namespace vpc
