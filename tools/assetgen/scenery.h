// Helpers the stage and title pictures share: a fixed-seed random source, ordered-dither
// gradients and rolling ridge lines.
#pragma once
#include <cstdint>

#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;

// The area where the energy and game-over texts appear; pictures keep it calm.
inline constexpr int text_left = 100;
inline constexpr int text_top = 55;
inline constexpr int text_right = 260;
inline constexpr int text_bottom = 90;

// xorshift32 from a fixed seed: the same picture on every run.
class Prng {
 public:
  explicit Prng(uint32_t seed) : state_(seed) {}
  uint32_t next();
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

// 4x4 Bayer threshold at (x, y), in [0, 1).
double bayer(int x, int y);

// Picks among count consecutive palette indices for the level t in [0, 1], dithered with the
// Bayer pattern so that neighbouring bands blend.
uint8_t dithered(double t, int x, int y, int first, int count);

// Fills rows top..bottom with a vertical ramp of count indices from first (at top).
void vertical_gradient(Image& image, int top, int bottom, int first, int count);

// Height of a rolling ridge at column x: base plus a few fixed sine waves.
double ridge(double x, double base, double amplitude, double phase);

}  // namespace assetgen
