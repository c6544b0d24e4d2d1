// Stage one: a meadow at dawn. A violet sky brightening to gold at the horizon, the sun rising
// behind misty hills on the left, a band of trees, the meadow with flowers, the dirt path the
// knight walks on (his feet on row 169, in the middle of the path) and tall grass in front.
#include <cmath>

#include "tools/assetgen/knight.h"
#include "tools/assetgen/pictures.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

// The meadow's own ramps, above the shared block.
constexpr int sky = 64, sky_count = 32;
constexpr int sun = 96;  // 4: core to rim
constexpr int cloud = 100, cloud_count = 4;
constexpr int far_hill = 104, far_hill_count = 6;
constexpr int near_hill = 112, near_hill_count = 6;
constexpr int tree = 120;  // 4: shadow to lit
constexpr int grass = 128, grass_count = 10;
constexpr int path = 144, path_count = 8;
constexpr int flower = 156;       // pink, pink centre, white, yellow
constexpr int front_grass = 160;  // 3: dark to light

Palette meadow_palette() {
  Palette p = shared_palette();
  blend(p, sky, sky_count,
        {{10, 12, 32}, {22, 20, 44}, {40, 28, 50}, {56, 38, 46}, {62, 50, 40}, {63, 58, 44}});
  blend(p, sun, 4, {{63, 63, 54}, {63, 56, 38}});
  blend(p, cloud, cloud_count, {{38, 26, 44}, {63, 48, 44}});
  blend(p, far_hill, far_hill_count, {{34, 28, 46}, {46, 38, 50}});
  blend(p, near_hill, near_hill_count, {{12, 20, 22}, {24, 32, 26}});
  blend(p, tree, 4, {{6, 14, 14}, {24, 34, 20}});
  blend(p, grass, grass_count, {{14, 28, 14}, {30, 42, 14}, {46, 52, 22}});
  blend(p, path, path_count, {{24, 16, 12}, {42, 30, 20}, {58, 48, 32}});
  p[flower] = {60, 30, 44};
  p[flower + 1] = {63, 50, 24};
  p[flower + 2] = {60, 62, 60};
  p[flower + 3] = {63, 56, 20};
  blend(p, front_grass, 3, {{6, 16, 10}, {18, 30, 12}});
  return p;
}

void draw_sky_and_sun(Image& image) {
  // The sky brightens faster near the horizon.
  for (int y = 0; y < 140; ++y)
    for (int x = 0; x < screen_width; ++x)
      image.set(x, y, dithered(std::pow(y / 139.0, 1.4), x, y, sky, sky_count));
  const Point centre = {62.0, 121.0};
  for (int y = 80; y < 140; ++y)
    for (int x = 0; x < 140; ++x) {
      double d = std::hypot(x + 0.5 - centre.x, (y + 0.5 - centre.y) * 1.1);
      if (d < 11.0)
        image.set(x, y, sun + (d < 8.0 ? 0 : 1));
      else if (d < 26.0)
        image.set(x, y,
                  dithered(1.0 - (d - 11.0) / 15.0 * 0.5 + 0.5 * (y / 139.0 - 0.5), x, y, sky + 20,
                           sky_count - 20));
    }
}

// Long flat clouds lit from below by the low sun, kept away from the text area.
void draw_clouds(Image& image) {
  struct Streak {
    double x, y, length, thickness;
  };
  constexpr Streak streaks[] = {{20, 26, 60, 3.5},  {58, 33, 44, 2.5},   {262, 20, 70, 4.0},
                                {292, 30, 40, 2.5}, {150, 100, 90, 3.0}, {236, 108, 56, 2.5},
                                {16, 96, 46, 2.0}};
  for (const Streak& s : streaks) {
    Mask m(image);
    m.ellipse({s.x, s.y}, s.length / 2.0, s.thickness)
        .ellipse({s.x + s.length * 0.18, s.y - s.thickness * 0.6}, s.length * 0.28, s.thickness);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (m.has(x, y))
          image.set(x, y, m.has(x, y + 1) ? (m.has(x, y - 1) ? cloud + 2 : cloud) : cloud + 3);
  }
}

void draw_hills_and_trees(Image& image) {
  for (int x = 0; x < screen_width; ++x) {
    int top = static_cast<int>(ridge(x, 124.0, 9.0, 0.3));
    for (int y = top; y < 146; ++y)
      image.set(x, y, far_hill + far_hill_count - 1 - std::min(far_hill_count - 1, (y - top) / 4));
  }
  for (int x = 0; x < screen_width; ++x) {
    int top = static_cast<int>(ridge(x + 90.0, 138.0, 6.0, 1.7));
    for (int y = top; y < 150; ++y)
      image.set(x, y, dithered(1.0 - (y - top) / 12.0, x, y, near_hill, near_hill_count));
    image.set(x, top, near_hill + near_hill_count - 1);
  }
  // Round trees along the hill line, lit from the top left.
  constexpr Point trees[] = {{12, 134},  {26, 138},  {96, 136},  {108, 140},
                             {178, 137}, {244, 133}, {258, 138}, {300, 135}};
  for (const Point& t : trees) {
    Mask trunk(image);
    trunk.rect(static_cast<int>(t.x) - 1, static_cast<int>(t.y), static_cast<int>(t.x) + 1,
               static_cast<int>(t.y) + 8);
    fill(image, trunk, tree);
    Mask crown(image);
    crown.ellipse({t.x, t.y - 4.0}, 8.0, 7.5)
        .ellipse({t.x - 4.0, t.y}, 5.0, 4.0)
        .ellipse({t.x + 4.5, t.y}, 5.0, 4.0);
    shade(image, crown, {tree, tree + 1, tree + 2, tree + 3}, 2);
  }
}

void draw_meadow_and_path(Image& image) {
  for (int y = 146; y < 163; ++y)
    for (int x = 0; x < screen_width; ++x)
      image.set(x, y, dithered((y - 146) / 17.0, x, y, grass, grass_count));
  // Grass tufts and a scatter of flowers; placed by a fixed seed, so the picture never changes.
  Prng prng(0x5EED1);
  for (int i = 0; i < 260; ++i) {
    int x = prng.below(screen_width);
    int y = 148 + prng.below(14);
    image.set(x, y, grass + grass_count - 1);
    image.set(x, y + 1, grass + 2);
  }
  for (int i = 0; i < 34; ++i) {
    int x = prng.below(screen_width);
    int y = 150 + prng.below(11);
    uint8_t petal = flower + (i % 3 == 0 ? 2 : 0);
    image.set(x - 1, y, petal);
    image.set(x + 1, y, petal);
    image.set(x, y - 1, petal);
    image.set(x, y + 1, petal);
    image.set(x, y, flower + 3);
  }
  // The path: a lit edge at the top, worn ruts, a few pebbles.
  for (int y = 163; y < 183; ++y)
    for (int x = 0; x < screen_width; ++x)
      image.set(x, y, dithered(1.0 - (y - 163) / 20.0 * 0.8, x, y, path, path_count));
  for (int x = 0; x < screen_width; ++x) {
    image.set(x, 163, path + path_count - 1);
    image.set(x, 162, grass + 1);
  }
  for (int i = 0; i < 40; ++i) {
    int x = prng.below(screen_width - 2);
    int y = 165 + prng.below(16);
    image.set(x, y, path + path_count - 1);
    image.set(x + 1, y, path + 3);
    image.set(x, y + 1, path + 1);
  }
  // Tall grass in front, dark against the path: a dark bank with lighter blades rising from it.
  for (int y = 183; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) image.set(x, y, front_grass);
  for (int x = 0; x < screen_width; x += 2) {
    int height = 4 + static_cast<int>((std::sin(x * 0.7) + std::sin(x * 0.23) + 2.0) * 2.0);
    int lean = (x / 2) % 3 - 1;
    for (int k = 0; k < height; ++k)
      image.set(x + (k > height / 2 ? lean : 0), 186 - k, front_grass + (k > height - 3 ? 2 : 1));
  }
}

}  // namespace

Picture meadow_at_dawn() {
  Image image(screen_width, screen_height);
  draw_sky_and_sun(image);
  draw_clouds(image);
  draw_hills_and_trees(image);
  draw_meadow_and_path(image);
  return {image, meadow_palette()};
}

}  // namespace assetgen
