// The helm icon: a hand-drawn pixel map in the knight's own colours (the shared palette's steel,
// plume red and collar gold), outlined so that it stands out on light and dark panels alike.
#include "tools/assetgen/helm_icon.h"

#include <stdexcept>
#include <string_view>

#include "tools/assetgen/image.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

// Facing right like the knight: plume on top, the visor slit and breathing holes at the front.
constexpr std::string_view helm_rows[kIconGrid] = {
    "......oooo......",  //
    "....ooRRRro.....",  //
    "...oRRrrrqo.....",  //
    "...orqqooo......",  //
    "....oooooooo....",  //
    "...ohhllllmmo...",  //
    "..ohhllllllmmo..",  //
    "..ohllllllmmmmo.",  //
    ".ohllllllmmmmmo.",  //
    ".ohllllmkkkkkko.",  //
    ".olllmmmmmmmmmo.",  //
    ".ollmmmmmmkmkmo.",  //
    ".odmmmmmmmmmmdo.",  //
    "..oddmmmmmmmddo.",  //
    "...ogGGGGGGGgo..",  //
    "....ooooooooo...",  //
};

constexpr Ink helm_inks[] = {
    {'o', ink::outline}, {'k', ink::deep_shadow}, {'h', steel[3]}, {'l', steel[2]},
    {'m', steel[1]},     {'d', steel[0]},         {'r', cloth[2]}, {'R', cloth[3]},
    {'q', cloth[1]},     {'g', gold[1]},          {'G', gold[2]},
};

// The VGA's 6-bit level shown as 8 bits.
uint8_t eight_bit(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

}  // namespace

std::vector<uint8_t> helm_icon_rgba(int size) {
  if (size <= 0 || size % kIconGrid != 0)
    throw std::invalid_argument("icon size is not a multiple of 16");
  const Palette palette = shared_palette();
  const int scale = size / kIconGrid;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      const char key = helm_rows[y / scale][x / scale];
      for (const Ink& pen : helm_inks) {
        if (pen.key != key) continue;
        const Rgb colour = palette[pen.colour];
        uint8_t* pixel = &rgba[(static_cast<size_t>(y) * size + x) * 4];
        pixel[0] = eight_bit(colour.r);
        pixel[1] = eight_bit(colour.g);
        pixel[2] = eight_bit(colour.b);
        pixel[3] = 0xFF;
      }
    }
  }
  return rgba;
}

}  // namespace assetgen
