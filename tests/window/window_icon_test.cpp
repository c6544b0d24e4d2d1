// The window's icon pixels, written at build time by assetgen, are the helm it draws for the
// installed icons at 64 x 64, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/assetgen/helm_icon.h"
#include "window_icon_pixels.h"

namespace vpc {
namespace {

TEST(WindowIcon, ThePixelsAreTheInstalledIconsHelm) {
  const std::vector<uint8_t> drawn = assetgen::helm_icon_rgba(kWindowIconSize);
  ASSERT_EQ(drawn.size(), kWindowIconRgba.size());
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), kWindowIconRgba.begin()));
}

}  // namespace
}  // namespace vpc
