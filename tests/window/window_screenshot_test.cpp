// Screenshot names: the first free number in the folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"
#include "window_screenshot.h"

namespace vpc {
namespace {

TEST(ScreenshotName, TakesTheFirstFreeNumber) {
  const pk_test::TempFolder folder("screenshot");
  const std::filesystem::path& dir = folder.path();
  const auto touch = [&](const char* name) { std::ofstream(dir / name) << "x"; };

  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0000.png");
  touch("palette-knight-0000.png");
  touch("palette-knight-0001.png");
  touch("palette-knight-0003.png");
  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0002.png");
  touch("palette-knight-0002.png");
  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0004.png");
}

}  // namespace
}  // namespace vpc
