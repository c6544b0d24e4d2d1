// Finding the first free screenshot number in a folder.
#include "window_screenshot.h"

#include <fmt/core.h>

namespace vpc {

std::filesystem::path next_screenshot_path(const std::filesystem::path& dir) {
  for (int number = 0;; ++number) {
    std::filesystem::path path = dir / fmt::format("palette-knight-{:04}.png", number);
    if (!std::filesystem::exists(path)) return path;
  }
}

}  // namespace vpc
