// The window's screenshots (F12): the raw 320x200 picture with its DAC palette, as --capture
// writes it, and on request a copy enlarged to the picture's size in the window; into the
// screenshot folder under names never used before, with a message giving the full path.
#pragma once
#include <filesystem>
#include <optional>

#include "machine/machine.h"
#include "player/window_layout.h"

namespace vpc {

// Text mode has no picture: nothing is written. Returns the picture's name once written.
std::optional<std::filesystem::path> save_screenshot(const Display& display,
                                                     const std::filesystem::path& folder,
                                                     std::optional<PixelSize> window_copy);

}  // namespace vpc
