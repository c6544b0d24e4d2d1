// Claiming the names, writing the PNGs, saying where they went.
#include "window_screenshot.h"

#include <stdexcept>

#include "machine/message.h"
#include "player/screenshot_files.h"
#include "recorders/png_writer.h"

namespace vpc {

void save_screenshot(const Display& display, const std::filesystem::path& folder,
                     std::optional<PixelSize> window_copy) {
  if (display.mode != kModeGraphics) return;
  try {
    const bool with_copy = window_copy && window_copy->w > 0 && window_copy->h > 0;
    const ScreenshotNames names = claim_screenshot_names(folder, with_copy);
    write_indexed_png(names.picture, display.pixels, kScreenWidth, kScreenHeight, display.dac);
    std::string written = names.picture.string();
    if (names.window) {
      const std::vector<uint8_t> enlarged = scale_picture(
          display.pixels, kScreenWidth, kScreenHeight, window_copy->w, window_copy->h);
      write_indexed_png(*names.window, enlarged, window_copy->w, window_copy->h, display.dac);
      written += " and " + names.window->string();
    }
    print_message("wrote " + written);
  } catch (const std::exception& error) {
    print_message(error.what());
  }
}

}  // namespace vpc
