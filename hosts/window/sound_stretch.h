// Slow motion for the sound card: the samples of emulated time played over the longer wall
// time, by linear interpolation between them, so the sound is as long as the pictures take and
// its pitch goes down with the pace. The count of samples out is exactly the count in times
// 100 / speed, so the device's queue never drifts. A change of speed keeps the phase, so it
// never clicks; at full speed the phase goes back onto whole samples in the first silence,
// and from there every sample passes as it is.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vpc {

class SoundStretch {
 public:
  // percent: 1 to 100 of real time.
  void set_speed(int percent) { speed_ = percent; }
  // Appends the samples that `in` lasts for at the current speed.
  void stretch(std::span<const int16_t> in, std::vector<int16_t>& out);

 private:
  static constexpr int kWhole = 100;  // one input sample in steps of the phase

  int speed_ = kWhole;
  // Where the next sample out falls, after the last sample in, in hundredths of a sample:
  // 1 to 100.
  int phase_ = kWhole;
  int16_t last_ = 0;  // the last sample in
};

}  // namespace vpc
