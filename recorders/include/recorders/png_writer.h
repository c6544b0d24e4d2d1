// Writing a 320x200 picture as an 8-bit indexed PNG whose palette is the DAC's (6-bit values
// shown as 8-bit by (v << 2) | (v >> 4)).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace vpc {

// Throws std::runtime_error with the path and the fault when the file cannot be written.
void write_indexed_png(const std::filesystem::path& path, std::span<const uint8_t> pixels,
                       int width, int height, std::span<const uint8_t, 768> dac);

constexpr uint8_t dac_to_8bit(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace vpc
