// Screenshot folder, names claimed with O_EXCL, and the nearest-neighbour enlargement.
#include "player/screenshot_files.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vpc {
namespace {

constexpr int kMaxScreenshots = 100000;

// Creates the file if it does not exist yet; false when it does.
bool create_exclusively(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno == EEXIST) return false;
  throw std::runtime_error(
      fmt::format("{}: cannot write ({})", path.string(), std::strerror(errno)));
}

}  // namespace

std::filesystem::path screenshot_folder(const std::string& setting, const Environment& env) {
  if (!setting.empty()) return expand_home(setting, env);
  if (const auto pictures = pictures_dir(env)) return *pictures / "palette-knight";
  if (const auto data = data_home(env)) return *data / "palette-knight" / "screenshots";
  return std::filesystem::current_path();
}

ScreenshotNames claim_screenshot_names(const std::filesystem::path& folder, bool window_copy) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw std::runtime_error(
        fmt::format("{}: cannot make the folder ({})", folder.string(), error.message()));
  }
  for (int number = 0; number < kMaxScreenshots; ++number) {
    ScreenshotNames names{folder / fmt::format("palette-knight-{:04}.png", number), std::nullopt};
    if (window_copy) names.window = folder / fmt::format("palette-knight-{:04}-window.png", number);
    // Both names of one number or neither: a half-claimed number is given back.
    if (names.window && std::filesystem::exists(*names.window)) continue;
    if (!create_exclusively(names.picture)) continue;
    if (names.window && !create_exclusively(*names.window)) {
      std::filesystem::remove(names.picture, error);
      continue;
    }
    return names;
  }
  throw std::runtime_error(fmt::format("{}: no free screenshot number", folder.string()));
}

std::vector<uint8_t> scale_picture(std::span<const uint8_t> pixels, int from_w, int from_h,
                                   int to_w, int to_h) {
  if (from_w <= 0 || from_h <= 0 || to_w <= 0 || to_h <= 0 ||
      pixels.size() != static_cast<size_t>(from_w) * static_cast<size_t>(from_h)) {
    throw std::invalid_argument(
        fmt::format("{} pixels do not make a {}x{} picture", pixels.size(), from_w, from_h));
  }
  std::vector<uint8_t> scaled(static_cast<size_t>(to_w) * static_cast<size_t>(to_h));
  for (int y = 0; y < to_h; ++y) {
    const size_t row = static_cast<size_t>(static_cast<int64_t>(y) * from_h / to_h) * from_w;
    for (int x = 0; x < to_w; ++x) {
      const size_t column = static_cast<size_t>(static_cast<int64_t>(x) * from_w / to_w);
      scaled[static_cast<size_t>(y) * to_w + x] = pixels[row + column];
    }
  }
  return scaled;
}

}  // namespace vpc
