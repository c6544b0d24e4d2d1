// Where the window's screenshots go and what they are called: the settings' folder, else
// $XDG_PICTURES_DIR/palette-knight, else $XDG_DATA_HOME/palette-knight/screenshots (the current
// folder only when no home is known). Names are palette-knight-NNNN.png, the first number free,
// with palette-knight-NNNN-window.png beside it for a copy at the window's size.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/xdg_dirs.h"

namespace vpc {

std::filesystem::path screenshot_folder(const std::string& setting, const Environment& env);

struct ScreenshotNames {
  std::filesystem::path picture;
  std::optional<std::filesystem::path> window;  // when a window-size copy is wanted
};

// Makes the folder if needed and claims the first free number by creating its file(s) empty,
// exclusively, so an existing file is never overwritten (not even by a second game writing to
// the same folder). Throws std::runtime_error naming the folder when it cannot.
ScreenshotNames claim_screenshot_names(const std::filesystem::path& folder, bool window_copy);

// The picture enlarged to width x height by nearest neighbour, for the window-size copy.
std::vector<uint8_t> scale_picture(std::span<const uint8_t> pixels, int from_w, int from_h,
                                   int to_w, int to_h);

}  // namespace vpc
