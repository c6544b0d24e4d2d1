// Writing a 320x200 picture as an 8-bit indexed PNG whose palette is the DAC's, its 6-bit values
// shown as 8-bit (dac_to_8bit).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

#include "machine/screen.h"

namespace vpc {

// Throws std::runtime_error with the path and the fault when the file cannot be written. The
// picture is written as <path>.part and renamed when complete: no cut-off file is left.
void write_indexed_png(const std::filesystem::path& path, std::span<const uint8_t> pixels,
                       int width, int height, std::span<const uint8_t, kDacBytes> dac);

}  // namespace vpc
