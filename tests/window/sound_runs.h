// Sound compared as a listener hears it: the stretches of sound between silences. Two
// recordings hold the same sound when their stretches are equal sample for sample, in the
// same order, whatever the lengths of the silences between them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vpc::testing {

struct SoundRun {
  size_t start;  // index of its first sample
  std::vector<int16_t> samples;
};

// The stretches of sound, split wherever at least `gap` samples in a row are exactly zero.
std::vector<SoundRun> sound_runs(std::span<const int16_t> samples, size_t gap = 48);

// How much later the first stretch of sound starts in `heard` than in `expected` (0 if none).
long sound_offset(std::span<const int16_t> expected, std::span<const int16_t> heard);

// Empty when `heard` holds exactly the stretches of `expected`, each starting `offset` samples
// later give or take `drift` samples; otherwise what differs first.
std::string compare_sound(std::span<const int16_t> expected, std::span<const int16_t> heard,
                          long offset, long drift);

}  // namespace vpc::testing
