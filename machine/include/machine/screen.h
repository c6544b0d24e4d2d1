// The screen of the virtual PC: the BIOS modes the game uses, the 320x200 picture of mode 0x13
// with one palette index a pixel, and the DAC whose 6-bit colour values a modern display shows
// as 8-bit ones.
#pragma once
#include <cstdint>

constexpr uint8_t kModeGraphics = 0x13;  // 320x200, 256 colours
constexpr uint8_t kModeText = 0x03;      // 80x25 colour text

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kVideoMemoryBytes = kScreenWidth * kScreenHeight;  // pixel (x, y) is 320*y + x

constexpr int kDacColours = 256;
constexpr int kDacBytes = 3 * kDacColours;  // red, green, blue of each colour, 0-63

// A 6-bit DAC value as 8 bits: the top bits repeated into the low ones, so 63 becomes 255.
constexpr uint8_t dac_to_8bit(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}
