// The BIOS's mode 0x13 palette: the 16 EGA colours, 16 greys, nine 24-colour hue wheels (three
// intensities, each at three saturations) and 8 black entries.
#include "vga_default_palette.h"

#include <cstddef>

namespace vpc {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// clang-format off
constexpr std::array<Rgb, 16> kEgaColours{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
}};
// clang-format on

constexpr std::array<uint8_t, 16> kGreys{0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                         0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};

// Each wheel runs between a low and a high component value: (low, high) per wheel.
// clang-format off
constexpr std::array<std::array<uint8_t, 2>, 9> kWheelLevels{{
    {0x00, 0x3F}, {0x1F, 0x3F}, {0x2D, 0x3F},  // high intensity, three saturations
    {0x00, 0x1C}, {0x0E, 0x1C}, {0x14, 0x1C},  // medium intensity
    {0x00, 0x10}, {0x08, 0x10}, {0x0B, 0x10},  // low intensity
}};
// clang-format on

// Step i of 0..4 from low to high; the BIOS table rounds the quarter steps half down.
uint8_t wheel_step(uint8_t low, uint8_t high, int i) {
  return static_cast<uint8_t>(low + ((high - low) * i + 1) / 4);
}

// 24 hues from blue through magenta, red, yellow, green and cyan, four steps between each.
std::array<Rgb, 24> hue_wheel(uint8_t low, uint8_t high) {
  std::array<Rgb, 24> wheel{};
  for (int j = 0; j < 4; ++j) {
    const uint8_t rising = wheel_step(low, high, j);
    const uint8_t falling = wheel_step(low, high, 4 - j);
    wheel[0 + j] = {rising, low, high};
    wheel[4 + j] = {high, low, falling};
    wheel[8 + j] = {high, rising, low};
    wheel[12 + j] = {falling, high, low};
    wheel[16 + j] = {low, high, rising};
    wheel[20 + j] = {low, falling, high};
  }
  return wheel;
}

}  // namespace

std::array<uint8_t, 768> vga_default_palette() {
  std::array<uint8_t, 768> dac{};
  size_t entry = 0;
  const auto put = [&](Rgb colour) {
    dac[3 * entry] = colour.r;
    dac[3 * entry + 1] = colour.g;
    dac[3 * entry + 2] = colour.b;
    ++entry;
  };
  for (Rgb colour : kEgaColours) put(colour);
  for (uint8_t grey : kGreys) put({grey, grey, grey});
  for (const auto& levels : kWheelLevels) {
    for (Rgb colour : hue_wheel(levels[0], levels[1])) put(colour);
  }
  return dac;  // entries 248 to 255 stay black
}

}  // namespace vpc
