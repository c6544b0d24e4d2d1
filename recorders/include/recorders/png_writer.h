// Writing a 320x200 picture as an 8-bit indexed PNG whose palette is the DAC's, its 6-bit values
// shown as 8-bit (dac_to_8bit).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

#include "machine/screen.h"

namespace vpc {

// No memory for the encoder: what() is "<path>: cannot write (out of memory)".
class PngOutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws std::runtime_error (PngOutOfMemory when memory ran out) with the path and the fault
// when the file cannot be written. The picture is written under a temporary name of its own
// beside it, made new (never an existing file or link followed), and renamed over the path when
// complete; on a failure the temporary is removed and the path left as it was.
void write_indexed_png(const std::filesystem::path& path, std::span<const uint8_t> pixels,
                       int width, int height, std::span<const uint8_t, kDacBytes> dac);

}  // namespace vpc
