// Stage two: a castle at dusk. An indigo sky with the first stars and a crescent moon, red and
// orange over the mountains, a round tower on the left and the keep on the right with lit
// windows and pennants, the curtain wall between them (its top below the text area), and the
// cobbled courtyard road the knight walks on (his feet on row 169). The last sunlight comes
// from the left.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

constexpr int sky = 64, sky_count = 32;
constexpr int star = 96;  // dim, bright
constexpr int moon = 98;  // shadow, lit
constexpr int mountain = 100, mountain_count = 4;
constexpr int stone = 104, stone_count = 8;  // dark to sunlit
constexpr int mortar = 112;
constexpr int roof = 116;          // 4: shadow to lit
constexpr int window_light = 120;  // glow, frame
constexpr int cobble = 124, cobble_count = 6;
constexpr int gate = 132;     // dark opening, portcullis bars
constexpr int pennant = 134;  // shadow, lit

Palette castle_palette() {
  Palette p = shared_palette();
  blend(p, sky, sky_count,
        {{4, 4, 16}, {12, 8, 28}, {26, 10, 36}, {44, 14, 34}, {58, 26, 24}, {63, 42, 20}});
  p[star] = {36, 36, 50};
  p[star + 1] = {60, 60, 63};
  p[moon] = {40, 40, 46};
  p[moon + 1] = {62, 62, 56};
  blend(p, mountain, mountain_count, {{10, 6, 20}, {22, 10, 28}});
  blend(p, stone, stone_count, {{8, 7, 14}, {20, 17, 24}, {34, 28, 30}, {52, 40, 32}});
  p[mortar] = {6, 4, 12};
  blend(p, roof, 4, {{8, 6, 22}, {28, 18, 42}});
  p[window_light] = {63, 52, 18};
  p[window_light + 1] = {50, 26, 8};
  blend(p, cobble, cobble_count, {{10, 8, 16}, {26, 20, 26}, {42, 30, 30}});
  p[gate] = {3, 2, 6};
  p[gate + 1] = {20, 16, 22};
  p[pennant] = {34, 6, 10};
  p[pennant + 1] = {56, 16, 14};
  return p;
}

bool in_text_area(int x, int y) {
  return x >= text_left - 4 && x <= text_right + 4 && y >= text_top - 4 && y <= text_bottom + 4;
}

void draw_sky(Image& image) {
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < screen_width; ++x)
      image.set(x, y, dithered(std::pow(y / 149.0, 1.6), x, y, sky, sky_count));
  Prng prng(0xD05C);
  for (int i = 0; i < 70; ++i) {
    int x = prng.below(screen_width);
    int y = prng.below(70);
    if (in_text_area(x, y)) continue;
    image.set(x, y, i % 5 == 0 ? star + 1 : star);
  }
  // A crescent: the lit disc with a sky-coloured disc cut out of it towards the top right.
  for (int y = 14; y < 48; ++y)
    for (int x = 150; x < 190; ++x) {
      double lit = std::hypot(x + 0.5 - 170.0, y + 0.5 - 30.0);
      double cut = std::hypot(x + 0.5 - 175.0, y + 0.5 - 26.0);
      if (lit < 10.0 && cut >= 9.0) image.set(x, y, lit < 8.8 ? moon + 1 : moon);
    }
  for (int x = 0; x < screen_width; ++x) {
    int top = static_cast<int>(ridge(x + 40.0, 128.0, 12.0, 2.2));
    for (int y = top; y < 160; ++y)
      image.set(x, y, mountain + std::max(0, mountain_count - 1 - (y - top) / 3));
  }
}

// Coursed stone: rows of 6, blocks of 12 in stretcher bond, lit by a level from 0 to 1.
void stone_wall(Image& image, int x0, int y0, int x1, int y1, double (*light)(int x, int y)) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      int row = (y - y0) / 6;
      int offset = (row % 2) * 6;
      bool joint = (y - y0) % 6 == 5 || (x - x0 + offset) % 12 == 11;
      double t = light(x, y);
      if ((y - y0) % 6 == 0 && !joint) t += 0.12;  // the top face of each course catches light
      image.set(x, y, joint ? mortar : dithered(t, x, y, stone, stone_count));
    }
}

// Round towers: bright on the left where the sunset strikes, dark round the right.
double tower_light(int x, double left, double right) {
  double u = (x + 0.5 - left) / (right - left);
  return std::clamp(0.85 - 1.1 * u, 0.05, 1.0);
}
double left_tower_light(int x, int) {
  return tower_light(x, 16.0, 74.0);
}
double keep_light(int x, int) {
  return tower_light(x, 262.0, 318.0);
}
double wall_light(int x, int y) {
  return std::clamp(0.55 - (x - 70) / 400.0 - (y - 100) / 200.0, 0.1, 1.0);
}

void battlements(Image& image, int x0, int x1, int top, double (*light)(int, int)) {
  for (int x = x0; x <= x1; x += 10) stone_wall(image, x, top, std::min(x + 5, x1), top + 6, light);
}

void conical_roof(Image& image, double left, double right, int base, int apex) {
  double mid = (left + right) / 2.0;
  const Point corners[] = {{left - 3.0, static_cast<double>(base)},
                           {mid, static_cast<double>(apex)},
                           {right + 3.0, static_cast<double>(base)}};
  Mask m(image);
  m.polygon(corners);
  shade(image, m, {roof, roof + 1, roof + 2, roof + 3}, 3);
  Mask pole(image);
  pole.rect(static_cast<int>(mid), apex - 9, static_cast<int>(mid), apex);
  fill(image, pole, mortar);
  const Point flag[] = {{mid + 1.0, apex - 9.0}, {mid + 12.0, apex - 6.5}, {mid + 1.0, apex - 4.0}};
  Mask banner(image);
  banner.polygon(flag);
  shade(image, banner, {pennant, pennant + 1, pennant + 1, pennant + 1}, 0);
}

void lit_window(Image& image, int x, int y, int height) {
  image.fill_rect(x - 1, y - 1, x + 2, y + height, mortar);
  image.fill_rect(x, y, x + 1, y + height - 1, window_light);
  image.set(x + 1, y + height - 1, window_light + 1);
}

void draw_castle(Image& image) {
  // Curtain wall between the towers, its battlements below the text area.
  stone_wall(image, 70, 104, 266, 162, wall_light);
  battlements(image, 72, 264, 97, wall_light);
  // The gate: a dark arch with its portcullis half raised.
  Mask arch(image);
  arch.ellipse({180.0, 134.0}, 15.0, 14.0).rect(165, 134, 194, 162);
  fill(image, arch, gate);
  for (int x = 168; x <= 192; x += 4) image.fill_rect(x, 121, x, 146, gate + 1);
  for (int y = 126; y <= 146; y += 5) image.fill_rect(166, y, 193, y, gate + 1);
  lit_window(image, 110, 126, 6);
  lit_window(image, 236, 124, 6);

  stone_wall(image, 16, 46, 74, 162, left_tower_light);
  battlements(image, 14, 76, 39, left_tower_light);
  conical_roof(image, 16.0, 74.0, 40, 8);
  lit_window(image, 40, 70, 8);
  lit_window(image, 50, 110, 8);

  stone_wall(image, 262, 36, 318, 162, keep_light);
  battlements(image, 260, 319, 29, keep_light);
  conical_roof(image, 262.0, 318.0, 30, 12);
  lit_window(image, 282, 60, 8);
  lit_window(image, 296, 100, 8);
  lit_window(image, 276, 128, 8);
}

void draw_courtyard(Image& image) {
  // Cobbles in rows that widen towards the viewer; each stone lit on its upper left.
  image.fill_rect(0, 160, screen_width - 1, screen_height - 1, mortar);
  int y = 161;
  for (int row = 0; y < screen_height; ++row) {
    int height = 3 + row / 2;
    int width = 6 + row;
    int shift = (row % 2) * width / 2;
    for (int x = -shift; x < screen_width; x += width + 1) {
      for (int v = 0; v < height; ++v)
        for (int u = 0; u < width; ++u) {
          bool corner = (u == 0 || u == width - 1) && (v == 0 || v == height - 1);
          if (corner) continue;
          double t = 0.75 - 0.35 * (y - 160) / 40.0 - (v == 0 || u == 0 ? -0.25 : 0.0) -
                     (v == height - 1 ? 0.3 : 0.0);
          image.set(x + u, y + v, dithered(t, x + u, y + v, cobble, cobble_count));
        }
    }
    y += height + 1;
  }
  for (int x = 0; x < screen_width; ++x) image.set(x, 160, cobble + cobble_count - 1);
}

}  // namespace

Picture castle_at_dusk() {
  Image image(screen_width, screen_height);
  draw_sky(image);
  draw_castle(image);
  draw_courtyard(image);
  return {image, castle_palette()};
}

}  // namespace assetgen
