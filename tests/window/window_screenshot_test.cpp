// Screenshot names: the first free number in the folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "window_screenshot.h"

namespace vpc {
namespace {

TEST(ScreenshotName, TakesTheFirstFreeNumber) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("pk-screenshot-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto touch = [&](const char* name) { std::ofstream(dir / name) << "x"; };

  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0000.png");
  touch("palette-knight-0000.png");
  touch("palette-knight-0001.png");
  touch("palette-knight-0003.png");
  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0002.png");
  touch("palette-knight-0002.png");
  EXPECT_EQ(next_screenshot_path(dir), dir / "palette-knight-0004.png");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vpc
