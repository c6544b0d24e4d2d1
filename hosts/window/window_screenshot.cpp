// Claiming the names, writing the PNGs, saying where they went. A name whose picture could not
// be written is given back (its empty claim removed), and the failure is said once.
#include "window_screenshot.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "machine/message.h"
#include "player/screenshot_files.h"
#include "recorders/png_writer.h"

namespace vpc {
namespace {

void give_back(const std::filesystem::path& claimed) {
  std::error_code ignored;
  std::filesystem::remove(claimed, ignored);
}

// Writes one claimed name; on a failure the name is given back and the fault said.
bool write_claimed(const std::filesystem::path& claimed, const std::function<void()>& write) {
  try {
    write();
    return true;
  } catch (const std::bad_alloc&) {
    give_back(claimed);
    print_message(claimed.string() + ": cannot write (out of memory)");
  } catch (const std::exception& error) {
    give_back(claimed);
    print_message(error.what());
  }
  return false;
}

}  // namespace

std::optional<std::filesystem::path> save_screenshot(const Display& display,
                                                     const std::filesystem::path& folder,
                                                     std::optional<PixelSize> window_copy) {
  if (display.mode != kModeGraphics) return std::nullopt;
  const bool with_copy = window_copy && window_copy->w > 0 && window_copy->h > 0;
  ScreenshotNames names;
  try {
    names = claim_screenshot_names(folder, with_copy);
  } catch (const std::exception& error) {
    print_message(error.what());
    return std::nullopt;
  }
  const bool picture = write_claimed(names.picture, [&] {
    write_indexed_png(names.picture, display.pixels, kScreenWidth, kScreenHeight, display.dac);
  });
  if (!picture) {
    if (names.window) give_back(*names.window);
    return std::nullopt;
  }
  if (!names.window) {
    print_message("wrote " + names.picture.string());
    return names.picture;
  }
  const bool copy = write_claimed(*names.window, [&] {
    const std::vector<uint8_t> enlarged =
        scale_picture(display.pixels, kScreenWidth, kScreenHeight, window_copy->w, window_copy->h);
    write_indexed_png(*names.window, enlarged, window_copy->w, window_copy->h, display.dac);
  });
  print_message("wrote " + names.picture.string() +
                (copy ? " and " + names.window->string() : std::string()));
  return names.picture;
}

}  // namespace vpc
