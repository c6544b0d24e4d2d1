// Writing 24-bit RGB PNG files for the preview sheets.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace assetgen {

// Throws std::runtime_error naming the path when the file cannot be encoded or written.
void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const uint8_t> rgb);

}  // namespace assetgen
