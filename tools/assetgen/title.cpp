// The title picture: PALETTE KNIGHT in large bevelled gold letters over a night sky turning to
// dawn, a castle on the horizon, the knight and the beast facing each other on the hills, and
// PRESS ANY KEY below. Its palette is the shared block plus its own ramps; the brightest value
// is 63, so the title fade takes its full 64 steps.
#include <cmath>
#include <string_view>

#include "tools/assetgen/font.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

constexpr int sky = 64, sky_count = 32;
constexpr int letter = 96, letter_count = 10;  // dark gold to near white
constexpr int mountain = 106;                  // 3: far to near
constexpr int silhouette = 109;
constexpr int star = 110;
constexpr int hill = 112;  // 4: shadow to lit

Palette title_palette() {
  Palette p = shared_palette();
  blend(p, sky, sky_count,
        {{2, 2, 12}, {8, 6, 26}, {20, 10, 36}, {40, 16, 38}, {58, 32, 30}, {63, 50, 30}});
  blend(p, letter, letter_count, {{24, 10, 2}, {48, 28, 6}, {62, 48, 14}, {63, 63, 48}});
  blend(p, mountain, 3, {{22, 12, 32}, {12, 6, 22}});
  p[silhouette] = {6, 3, 12};
  p[star] = {40, 40, 54};
  p[star + 1] = {63, 63, 63};
  blend(p, hill, 4, {{4, 6, 10}, {16, 20, 22}});
  return p;
}

Image scaled(const Image& source, int factor) {
  Image result(source.width() * factor, source.height() * factor);
  for (int y = 0; y < result.height(); ++y)
    for (int x = 0; x < result.width(); ++x) result.set(x, y, source.get(x / factor, y / factor));
  return result;
}

// The letters' mask: each font pixel becomes a square of `scale` pixels.
Mask text_mask(const Image& like, std::string_view text, int x, int y, int scale) {
  Mask m(like);
  for_each_ink_pixel(text, [&](int px, int py) {
    m.rect(x + px * scale, y + py * scale, x + px * scale + scale - 1, y + py * scale + scale - 1);
  });
  return m;
}

// Polished gold: bright at the top, a dark reflected band across the middle, warm again below;
// a white rim on the upper left edges, a thick dark outline and a drop shadow.
void gold_title(Image& image, std::string_view text, int x, int y) {
  constexpr int scale = 4;
  const int height = 7 * scale;
  Mask shadow = text_mask(image, text, x + 3, y + 3, scale);
  Mask letters = text_mask(image, text, x, y, scale);
  Mask ring(image);
  for (int v = 0; v < image.height(); ++v)
    for (int u = 0; u < image.width(); ++u)
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
          if (std::abs(dx) + std::abs(dy) <= 3 && letters.has(u + dx, v + dy)) ring.add(u, v);
  fill(image, shadow, ink::text_shadow);
  fill(image, ring, ink::outline);
  for (int v = 0; v < image.height(); ++v)
    for (int u = 0; u < image.width(); ++u) {
      if (!letters.has(u, v)) continue;
      double t = static_cast<double>(v - y) / height;
      double level = t < 0.5 ? 1.0 - t * 1.6 : 0.25 + (t - 0.5) * 1.2;
      if (!letters.has(u - 1, v) || !letters.has(u, v - 1)) level = 1.0;
      if (!letters.has(u + 1, v) || !letters.has(u, v + 1)) level = std::min(level, 0.2);
      image.set(u, v, dithered(level, u, v, letter, letter_count));
    }
}

void plain_text(Image& image, std::string_view text, int x, int y, uint8_t colour) {
  fill(image, text_mask(image, text, x + 1, y + 1, 1), ink::text_shadow);
  fill(image, text_mask(image, text, x, y, 1), colour);
}

void draw_backdrop(Image& image) {
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      image.set(x, y, dithered(std::pow(y / 150.0, 1.5), x, y, sky, sky_count));
  Prng prng(0x71713);
  for (int i = 0; i < 90; ++i)
    image.set(prng.below(screen_width), prng.below(100), star + (i % 4 == 0));
  for (int x = 0; x < screen_width; ++x) {
    int far = static_cast<int>(ridge(x, 134.0, 10.0, 0.9));
    int near = static_cast<int>(ridge(x + 150.0, 146.0, 7.0, 2.4));
    image.fill_rect(x, far, x, screen_height - 1, mountain);
    image.fill_rect(x, near, x, screen_height - 1, mountain + 1);
  }
  // A castle in silhouette on the middle of the horizon.
  image.fill_rect(128, 124, 192, 150, silhouette);
  image.fill_rect(124, 106, 140, 150, silhouette);
  image.fill_rect(180, 102, 196, 150, silhouette);
  image.fill_rect(150, 94, 170, 150, silhouette);
  for (int x = 124; x <= 196; x += 4)
    if ((x / 4) % 2 == 0) image.fill_rect(x, 120, x + 1, 123, silhouette);
  const Point spires[] = {{122, 106}, {132, 92}, {142, 106}};
  Mask roof(image);
  roof.polygon(spires);
  const Point spires2[] = {{178, 102}, {188, 86}, {198, 102}};
  roof.polygon(spires2);
  const Point spires3[] = {{148, 94}, {160, 74}, {172, 94}};
  roof.polygon(spires3);
  fill(image, roof, silhouette);
  image.set(160, 110, letter + 8);
  image.set(160, 111, letter + 6);
  image.set(131, 128, letter + 8);
  image.set(188, 118, letter + 8);
  // Two hills in front, where the knight and the beast stand.
  for (int x = 0; x < screen_width; ++x) {
    double left = 170.0 + std::pow((x - 60.0) / 70.0, 2.0) * 6.0;
    double right = 170.0 + std::pow((x - 250.0) / 80.0, 2.0) * 6.0;
    int top = static_cast<int>(std::min(left, right));
    for (int y = top; y < screen_height; ++y)
      image.set(x, y, hill + (y == top ? 3 : (y < top + 3 ? 2 : (y < top + 10 ? 1 : 0))));
  }
}

}  // namespace

Picture title_screen(const Image& knight, const Image& beast) {
  Image image(screen_width, screen_height);
  draw_backdrop(image);
  gold_title(image, "PALETTE", (screen_width - (7 * 32 - 4)) / 2, 14);
  gold_title(image, "KNIGHT", (screen_width - (6 * 32 - 4)) / 2, 52);
  Image big_knight = scaled(knight, 2);
  image.draw(big_knight, 30, 171 - 2 * 40);
  Image big_beast = scaled(beast, 2);
  image.draw(big_beast, 196, 171 - 2 * 38);
  constexpr std::string_view prompt = "PRESS ANY KEY";
  plain_text(image, prompt, (screen_width - static_cast<int>(prompt.size()) * 8) / 2, 186,
             ink::text);
  return {image, title_palette()};
}

}  // namespace assetgen
