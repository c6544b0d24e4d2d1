// The software renderer's one-pass sharp scale against its definition in two passes: the
// picture enlarged by whole factors without smoothing, then sampled bilinearly at each output
// pixel's centre, as a graphics card's texture sampler does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "player/sharp_scaler.h"

namespace vpc {
namespace {

std::vector<uint32_t> patterned_picture() {
  std::vector<uint32_t> picture(kVideoMemoryBytes);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint32_t r = static_cast<uint32_t>(x * 7 + y * 3) & 0xFF;
      const uint32_t g = static_cast<uint32_t>(x * y) & 0xFF;
      const uint32_t b = (x / 4 + y / 5) % 2 ? 0xFF : 0x00;  // hard edges
      picture[static_cast<size_t>(y * kScreenWidth + x)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  return picture;
}

// The definition: nearest enlargement, then a bilinear sample of it.
std::vector<uint32_t> two_passes(const std::vector<uint32_t>& picture, PixelSize size, int fx,
                                 int fy) {
  const int ew = kScreenWidth * fx;
  const int eh = kScreenHeight * fy;
  std::vector<uint32_t> enlarged(static_cast<size_t>(ew * eh));
  for (int y = 0; y < eh; ++y) {
    for (int x = 0; x < ew; ++x) {
      enlarged[static_cast<size_t>(y * ew + x)] =
          picture[static_cast<size_t>((y / fy) * kScreenWidth + x / fx)];
    }
  }
  std::vector<uint32_t> out(static_cast<size_t>(size.w * size.h));
  for (int y = 0; y < size.h; ++y) {
    const double sy = std::clamp((y + 0.5) * eh / size.h - 0.5, 0.0, eh - 1.0);
    const int y0 = static_cast<int>(sy);
    const int y1 = std::min(y0 + 1, eh - 1);
    for (int x = 0; x < size.w; ++x) {
      const double sx = std::clamp((x + 0.5) * ew / size.w - 0.5, 0.0, ew - 1.0);
      const int x0 = static_cast<int>(sx);
      const int x1 = std::min(x0 + 1, ew - 1);
      uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const auto c = [&](int px, int py) {
          return static_cast<double>(enlarged[static_cast<size_t>(py * ew + px)] >> shift & 0xFF);
        };
        const double top = c(x0, y0) + (c(x1, y0) - c(x0, y0)) * (sx - x0);
        const double bottom = c(x0, y1) + (c(x1, y1) - c(x0, y1)) * (sx - x0);
        const double v = top + (bottom - top) * (sy - y0);
        pixel |= static_cast<uint32_t>(std::lround(v)) << shift;
      }
      out[static_cast<size_t>(y * size.w + x)] = pixel;
    }
  }
  return out;
}

struct ScaleCase {
  PixelSize size;
  int fx;
  int fy;
  int tolerance;  // per channel: the one pass mixes in 256ths, rows after columns
};

TEST(SharpScaler, OnePassEqualsTheNearestEnlargementSampledBilinearly) {
  const std::vector<uint32_t> picture = patterned_picture();
  const ScaleCase cases[] = {
      {{640, 400}, 2, 2, 0},                          // whole multiples: nearest alone, exactly
      {{320, 200}, 1, 1, 0},  {{960, 720}, 3, 4, 3},  // --scale 3 with the 4:3 shape
      {{1024, 768}, 4, 4, 3}, {{333, 250}, 2, 2, 3},  // an odd window
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.w << "x" << c.size.h);
    const std::vector<uint32_t> expected = two_passes(picture, c.size, c.fx, c.fy);
    const int pitch = c.size.w + 3;  // rows need not be packed
    std::vector<uint32_t> out(static_cast<size_t>(pitch * c.size.h), 0xDEADBEEFu);
    SharpScaler scaler;
    scaler.scale(std::span<const uint32_t, kVideoMemoryBytes>(picture), c.size, c.fx, c.fy,
                 out.data(), pitch);
    int worst = 0;
    for (int y = 0; y < c.size.h; ++y) {
      for (int x = 0; x < c.size.w; ++x) {
        const uint32_t got = out[static_cast<size_t>(y * pitch + x)];
        const uint32_t want = expected[static_cast<size_t>(y * c.size.w + x)];
        for (int shift = 0; shift < 32; shift += 8) {
          const int d = std::abs(static_cast<int>(got >> shift & 0xFF) -
                                 static_cast<int>(want >> shift & 0xFF));
          worst = std::max(worst, d);
        }
      }
      EXPECT_EQ(out[static_cast<size_t>(y * pitch + c.size.w)], 0xDEADBEEFu) << "row " << y;
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

}  // namespace
}  // namespace vpc
