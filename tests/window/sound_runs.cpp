// Splitting sound into stretches and comparing two recordings stretch by stretch.
#include "sound_runs.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace vpc::testing {

// With a gap of 2, the samples 0 5 0 6 0 0 7 give a run at 1 holding 5 0 6 and a run at 6 holding
// 7. The gap must be at least 1 for the inner loop to advance.
std::vector<SoundRun> sound_runs(std::span<const int16_t> samples, size_t gap) {
  std::vector<SoundRun> runs;
  size_t i = 0;
  while (i < samples.size()) {
    if (samples[i] == 0) {
      ++i;
      continue;
    }
    SoundRun run{i, {}};
    size_t zeros = 0;
    for (; i < samples.size() && zeros < gap; ++i) {
      zeros = samples[i] == 0 ? zeros + 1 : 0;
      run.samples.push_back(samples[i]);
    }
    // Drops the closing silence, also one cut short by the end of the input. The first sample
    // isn't zero, so a run is never empty.
    run.samples.resize(run.samples.size() - zeros);
    runs.push_back(std::move(run));
  }
  return runs;
}

long sound_offset(std::span<const int16_t> expected, std::span<const int16_t> heard) {
  const std::vector<SoundRun> want = sound_runs(expected);
  const std::vector<SoundRun> got = sound_runs(heard);
  if (want.empty() || got.empty()) return 0;
  // Converted before subtracting, so an earlier start gives a negative offset instead of wrapping.
  return static_cast<long>(got.front().start) - static_cast<long>(want.front().start);
}

std::string compare_sound(std::span<const int16_t> expected, std::span<const int16_t> heard,
                          long offset, long drift) {
  const std::vector<SoundRun> want = sound_runs(expected);
  const std::vector<SoundRun> got = sound_runs(heard);
  for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
    const long shift = static_cast<long>(got[i].start) - static_cast<long>(want[i].start);
    // Measured against the fixed offset, so small shifts can't add up: offset 500 with drift 10
    // accepts 490 to 510.
    if (std::labs(shift - offset) > drift) {
      return fmt::format("stretch {} (at sample {}) is {} samples late, not {} +- {}", i,
                         want[i].start, shift, offset, drift);
    }
    if (got[i].samples != want[i].samples) {
      return fmt::format("stretch {} (at sample {}, {} samples) differs ({} samples heard)", i,
                         want[i].start, want[i].samples.size(), got[i].samples.size());
    }
  }
  // Checked last, so a stretch missing midway is usually reported where it is.
  if (want.size() != got.size()) {
    return fmt::format("{} stretches of sound expected, {} heard", want.size(), got.size());
  }
  return "";
}

}  // namespace vpc::testing
