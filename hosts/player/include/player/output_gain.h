// The level of the sound card's output: the volume (in percent, on a square law so that equal
// steps sound about equal), mute and the pause. The gain glides to its target by a fixed step
// a sample (the whole range in 10 ms), so neither a volume key nor a pause clicks or buzzes.
// The target may be set from one thread while another applies the gain. --wav never passes
// through it.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>

namespace vpc {

float volume_gain(int percent);

class OutputGain {
 public:
  static constexpr int kRampSamples = 480;  // 10 ms at 48000 Hz from silence to full

  explicit OutputGain(float start = 1.0f) : gain_(start), target_(start) {}
  void set_target(float gain) { target_.store(gain, std::memory_order_relaxed); }
  float target() const { return target_.load(std::memory_order_relaxed); }
  // Scales the samples in place, moving the gain on sample by sample.
  void apply(std::span<int16_t> samples);

 private:
  float gain_;
  std::atomic<float> target_;
};

}  // namespace vpc
