// The 256-colour palette the VGA BIOS loads into the DAC when it sets mode 0x13.
#pragma once
#include <array>
#include <cstdint>

namespace vpc {

// 6-bit red, green, blue of entries 0 to 255.
std::array<uint8_t, 768> vga_default_palette();

}  // namespace vpc
