// Fixed-seed randomness, Bayer dithering and ridge lines for the pictures.
#include "tools/assetgen/scenery.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// A zero state stays zero through all three shifts, so a seed of 0 would yield only zeros.
uint32_t Prng::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

double bayer(int x, int y) {
  static constexpr int matrix[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return matrix[y & 3][x & 3] / 16.0;
}

uint8_t dithered(double t, int x, int y, int first, int count) {
  // With t = 0.5 and count = 4, level is 1.5: the 8 of 16 cells whose threshold is below 0.5 take
  // first + 2, the others first + 1.
  double level = std::clamp(t, 0.0, 1.0) * (count - 1);
  int base = static_cast<int>(level);
  if (level - base > bayer(x, y)) ++base;
  return static_cast<uint8_t>(first + std::min(base, count - 1));
}

// The divisor is at least 1, so a one-row gradient does not divide by zero.
void vertical_gradient(Image& image, int top, int bottom, int first, int count) {
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      image.set(
          x, y,
          dithered(static_cast<double>(y - top) / std::max(1, bottom - top), x, y, first, count));
}

// The sine weights add up to 1, so the result stays within amplitude of base.
double ridge(double x, double base, double amplitude, double phase) {
  return base +
         amplitude * (0.55 * std::sin(x / 37.0 + phase) + 0.3 * std::sin(x / 17.0 + 2.0 * phase) +
                      0.15 * std::sin(x / 7.0 + 3.0 * phase));
}

}  // namespace assetgen
