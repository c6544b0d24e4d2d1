// The shared colour block and the ramp blending used by the pictures.
#include "tools/assetgen/palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

Palette shared_palette() {
  Palette p{};
  auto put = [&](int index, int r, int g, int b) {
    p[index] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
  };
  put(ink::outline, 4, 3, 8);
  put(ink::deep_shadow, 10, 9, 16);
  put(ink::white, 63, 63, 63);
  put(ink::text, 63, 59, 30);  // warm cream-yellow: bright against the dawn and the dusk sky
  put(ink::text_shadow, 10, 5, 14);
  put(ink::sheet_mark, 63, 10, 58);
  // Armour steel with a cool tint, darkest first.
  put(8, 10, 11, 18);
  put(9, 18, 21, 30);
  put(10, 30, 34, 43);
  put(11, 44, 48, 55);
  put(12, 58, 60, 63);
  put(14, 28, 16, 4);
  put(15, 44, 30, 8);
  put(16, 58, 45, 14);
  put(17, 63, 60, 34);
  // Tabard and plume red.
  put(18, 22, 4, 8);
  put(19, 38, 7, 9);
  put(20, 52, 14, 12);
  put(21, 62, 32, 22);
  // Boots, belt and gloves.
  put(22, 14, 8, 5);
  put(23, 24, 14, 8);
  put(24, 34, 22, 12);
  put(25, 45, 32, 18);
  // Blade steel and the swing trail.
  put(26, 42, 46, 54);
  put(27, 54, 58, 63);
  put(28, 36, 50, 62);
  put(29, 54, 62, 63);
  // The beast: plum fur, a rosy belly, bone, eyes, mouth.
  put(32, 12, 5, 15);
  put(33, 23, 9, 27);
  put(34, 35, 15, 39);
  put(35, 47, 25, 50);
  put(36, 57, 38, 59);
  put(37, 46, 26, 36);
  put(38, 56, 38, 44);
  put(40, 32, 27, 18);
  put(41, 46, 42, 30);
  put(42, 57, 55, 44);
  put(43, 63, 63, 56);
  put(44, 63, 14, 6);
  put(45, 63, 54, 16);
  // The beast's pale flash when struck.
  put(46, 38, 24, 34);
  put(47, 50, 38, 48);
  put(48, 58, 50, 58);
  put(49, 63, 60, 63);
  put(50, 28, 3, 8);
  return p;
}

void blend(Palette& palette, int first, int count, std::initializer_list<Rgb> stops) {
  std::vector<Rgb> s(stops);
  for (int i = 0; i < count; ++i) {
    double t = count > 1 ? static_cast<double>(i) / (count - 1) * (s.size() - 1) : 0.0;
    std::size_t k = std::min(static_cast<std::size_t>(t), s.size() - 2);
    double f = t - static_cast<double>(k);
    auto mix = [&](uint8_t a, uint8_t b) {
      return static_cast<uint8_t>(std::lround(a + (b - a) * f));
    };
    palette[first + i] = {mix(s[k].r, s[k + 1].r), mix(s[k].g, s[k + 1].g),
                          mix(s[k].b, s[k + 1].b)};
  }
}

int brightest(const Palette& palette) {
  int top = 0;
  for (const Rgb& c : palette) top = std::max({top, int{c.r}, int{c.g}, int{c.b}});
  return top;
}

}  // namespace assetgen
