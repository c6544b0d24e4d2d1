// The helm icon: drawn on the 16-pixel grid, outlined against any panel, and the larger sizes
// the very same picture in whole multiples.
#include "tools/assetgen/helm_icon.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace assetgen {
namespace {

struct Pixel {
  uint8_t r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel at(const std::vector<uint8_t>& rgba, int size, int x, int y) {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(HelmIcon, SmallestSizeIsOutlinedOnClearGround) {
  const std::vector<uint8_t> icon = helm_icon_rgba(kIconGrid);
  ASSERT_EQ(icon.size(), 16u * 16 * 4);
  EXPECT_EQ(at(icon, 16, 0, 0).a, 0) << "clear corners";
  EXPECT_EQ(at(icon, 16, 8, 8).a, 255) << "a solid helm in the middle";
  // Every visible pixel that touches the clear ground is the dark outline, so the shape reads on
  // light and dark panels alike.
  const Pixel outline = at(icon, 16, 6, 0);
  int opaque = 0;
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const Pixel p = at(icon, 16, x, y);
      if (p.a == 0) continue;
      opaque++;
      bool edge = x == 0 || y == 0 || x == 15 || y == 15;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        if (!edge && at(icon, 16, x + dx, y + dy).a == 0) edge = true;
      if (edge) {
        EXPECT_EQ(p, outline) << x << "," << y;
      }
    }
  EXPECT_GT(opaque, 16 * 16 / 2) << "the helm fills most of the square";
  EXPECT_LT(outline.r + outline.g + outline.b, 3 * 40) << "the outline is dark";
}

TEST(HelmIcon, LargerSizesAreWholeMultiples) {
  const std::vector<uint8_t> small = helm_icon_rgba(kIconGrid);
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> icon = helm_icon_rgba(size);
    ASSERT_EQ(icon.size(), static_cast<size_t>(size) * size * 4);
    const int scale = size / kIconGrid;
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++)
        ASSERT_EQ(at(icon, size, x, y), at(small, 16, x / scale, y / scale)) << x << "," << y;
  }
  EXPECT_THROW(helm_icon_rgba(24), std::invalid_argument);
}

}  // namespace
}  // namespace assetgen
