// Names of the window host's screenshots: palette-knight-NNNN.png, the first number not taken.
#pragma once
#include <filesystem>

namespace vpc {

std::filesystem::path next_screenshot_path(const std::filesystem::path& dir);

}  // namespace vpc
