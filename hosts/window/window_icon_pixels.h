// The window's icon, 64 x 64 RGBA: written at build time by assetgen (--window-icon) from the
// helm it draws for the installed icons, so the window ships the pixels, not the drawing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vpc {

inline constexpr int kWindowIconSize = 64;
inline constexpr size_t kWindowIconBytes = size_t{kWindowIconSize} * kWindowIconSize * 4;

extern const std::array<uint8_t, kWindowIconBytes> kWindowIconRgba;

}  // namespace vpc
