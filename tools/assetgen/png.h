// Writing PNG files: 24-bit RGB for the preview sheets, 32-bit RGBA for the icons.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace assetgen {

// Throws std::runtime_error naming the path when the file cannot be encoded or written.
void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const uint8_t> rgb);
void write_rgba_png(const std::filesystem::path& path, int width, int height,
                    std::span<const uint8_t> rgba);

}  // namespace assetgen
