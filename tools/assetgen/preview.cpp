// Preview sheets: the pictures and sprites as the game will show them, enlarged for checking.
#include "tools/assetgen/preview.h"

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "tools/assetgen/beast.h"
#include "tools/assetgen/font.h"
#include "tools/assetgen/knight.h"
#include "tools/assetgen/png.h"
#include "tools/assetgen/scenery.h"

namespace assetgen {
namespace {

// A true-colour canvas for sheets that mix pictures with different palettes.
class Sheet {
 public:
  // Every byte starts at 24, so gaps and margins that nothing is pasted over stay dark grey.
  Sheet(int width, int height) : width_(width), height_(height), rgb_(width * height * 3, 24) {}

  void put(int x, int y, Rgb c) {
    // Points off the sheet are dropped, so paste and frame need no clipping of their own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::size_t i = static_cast<std::size_t>(y * width_ + x) * 3;
    // Widens a 6-bit level to 8 bits by repeating its top bits in the low ones: 63 becomes 252 | 3
    // = 255 and 32 becomes 128 | 2 = 130. A plain shift would leave white at 252.
    rgb_[i] = static_cast<uint8_t>((c.r << 2) | (c.r >> 4));
    rgb_[i + 1] = static_cast<uint8_t>((c.g << 2) | (c.g >> 4));
    rgb_[i + 2] = static_cast<uint8_t>((c.b << 2) | (c.b >> 4));
  }
  // Copies the part (sx, sy, w, h) of an indexed image at `scale`, index 0 included.
  void paste(const Image& image, const Palette& palette, int sx, int sy, int w, int h, int x, int y,
             int scale) {
    // Walks the enlarged pixels and divides back to the source, so at scale 4 the columns u = 0 to
    // 3 all read source column sx.
    for (int v = 0; v < h * scale; ++v)
      for (int u = 0; u < w * scale; ++u)
        put(x + u, y + v, palette[image.get(sx + u / scale, sy + v / scale)]);
  }
  // Both corners are inclusive.
  void frame(int x0, int y0, int x1, int y1, Rgb c) {
    for (int x = x0; x <= x1; ++x) put(x, y0, c), put(x, y1, c);
    for (int y = y0; y <= y1; ++y) put(x0, y, c), put(x1, y, c);
  }
  void save(const std::filesystem::path& path) const { write_png(path, width_, height_, rgb_); }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgb_;
};

// Draws text as the game does: 8-pixel cells, set bits in one colour, nothing else touched.
void draw_text(Image& image, int x, int y, std::string_view text, uint8_t colour) {
  for_each_ink_pixel(text, [&](int px, int py) { image.set(x + px, y + py, colour); });
}

// Top left corner of a sprite in screen pixels, before any cropping or scaling.
struct Placement {
  int x;
  int y;
};

// Where the game draws each sprite, with the hero's left edge at column 140.
Placement game_position(std::size_t sprite) {
  // The index counts through the contact sheet's list: 0 to 6 walk, 7 to 11 swing, the beast from
  // 12 on. Swing frames land at (128, 118), which keeps the body where the walk frames at (140,
  // 130) have it.
  if (sprite < 7) return {140, hero_walk_top};
  if (sprite < 12) return {140 - attack_shift, hero_walk_top - attack_shift};
  return {134, monster_top};
}

void write_contact_sheet(const std::filesystem::path& path, const Artwork& art) {
  // The crop shows screen columns 116 to 211 and rows 112 to 183, which takes in the ground row
  // 169. Enlarged, a cell is 384 by 288 pixels.
  constexpr int scale = 4, crop_x = 116, crop_y = 112, crop_w = 96, crop_h = 72, gap = 8;
  constexpr int cell_w = crop_w * scale, cell_h = crop_h * scale, pairs_per_row = 3;
  // Hero before beast, since game_position tells the sprites apart by index alone. The pointers
  // refer into `art` and are used only during this call.
  std::vector<const Image*> sprites;
  for (const Image& s : art.hero) sprites.push_back(&s);
  for (const Image& s : art.beast) sprites.push_back(&s);
  // Rounds up so that a last, partly filled row still gets its space.
  const int rows = static_cast<int>((sprites.size() + pairs_per_row - 1) / pairs_per_row);
  Sheet sheet(pairs_per_row * (2 * cell_w + 3 * gap), rows * (cell_h + gap) + gap);
  const Rgb mark = {63, 10, 58};
  const Rgb ground = {63, 63, 0};
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const Image& sprite = *sprites[i];
    Placement at = game_position(i);
    for (int stage = 0; stage < 2; ++stage) {
      const Picture& picture = stage == 0 ? art.meadow : art.castle;
      // Each cell draws on its own copy, so the stage picture stays clean for the next sprite.
      Image scene = picture.image;
      scene.draw(sprite, at.x, at.y);
      // Each sprite takes two neighbouring cells, meadow then castle. Sprite 4 is in column 1 of
      // row 1: x = 792 + 8 = 800 for the meadow, 392 further for the castle, and y = 296 + 8 =
      // 304.
      int x = static_cast<int>(i % pairs_per_row) * (2 * cell_w + 3 * gap) + gap +
              stage * (cell_w + gap);
      int y = static_cast<int>(i / pairs_per_row) * (cell_h + gap) + gap;
      sheet.paste(scene, picture.palette, crop_x, crop_y, crop_w, crop_h, x, y, scale);
      // The frame runs one sheet pixel outside the enlarged sprite on every side, so it hides none
      // of its pixels.
      sheet.frame(x + (at.x - crop_x) * scale - 1, y + (at.y - crop_y) * scale - 1,
                  x + (at.x + sprite.width() - crop_x) * scale,
                  y + (at.y + sprite.height() - crop_y) * scale, mark);
      // Short ticks at both cell edges mark the ground row, leaving the feet between them
      // uncovered. The height is (169 - 112) * 4 + 2 = 230, inside the four sheet rows that row
      // 169 fills.
      for (int tick = 0; tick < 6 * scale; ++tick) {
        sheet.put(x + tick, y + (ground_row - crop_y) * scale + scale / 2, ground);
        sheet.put(x + cell_w - 1 - tick, y + (ground_row - crop_y) * scale + scale / 2, ground);
      }
    }
  }
  sheet.save(path);
}

void write_font_sheet(const std::filesystem::path& path, const Artwork& art) {
  std::string line;
  for (char c = 'A'; c <= 'Z'; ++c) line += c;
  line += "./0123456789=-";
  const int strip_w = static_cast<int>(line.size()) * 8 + 8, strip_h = 16;
  Image black(strip_w, strip_h);
  draw_text(black, 4, 4, line, ink::text);
  const Palette shared = shared_palette();
  auto on_sky = [&](const Picture& picture) {
    Image strip(strip_w, strip_h);
    // Takes the background from rows 56 to 71, so text at strip row 4 sits on screen row 60, where
    // write_stage also puts it. The strip is 328 pixels wide, so the 160 columns from 100 on are
    // repeated to fill it.
    for (int y = 0; y < strip_h; ++y)
      for (int x = 0; x < strip_w; ++x) strip.set(x, y, picture.image.get(100 + x % 160, 56 + y));
    draw_text(strip, 4, 4, line, ink::text);
    return strip;
  };
  Image meadow = on_sky(art.meadow);
  Image castle = on_sky(art.castle);
  constexpr int big = 4;
  // Three strips at normal size stand above the same three at four times the size.
  Sheet sheet(strip_w * big + 16, 3 * strip_h + 16 + 3 * strip_h * big + 16);
  int y = 4;
  sheet.paste(black, shared, 0, 0, strip_w, strip_h, 8, y, 1);
  // y moves down inside the call, before the paste, so these calls depend on their order: the
  // small strips start at 4, 20 and 36, the large ones at 64, 128 and 192.
  sheet.paste(meadow, art.meadow.palette, 0, 0, strip_w, strip_h, 8, y += strip_h, 1);
  sheet.paste(castle, art.castle.palette, 0, 0, strip_w, strip_h, 8, y += strip_h, 1);
  y += strip_h + 12;
  sheet.paste(black, shared, 0, 0, strip_w, strip_h, 8, y, big);
  sheet.paste(meadow, art.meadow.palette, 0, 0, strip_w, strip_h, 8, y += strip_h * big, big);
  sheet.paste(castle, art.castle.palette, 0, 0, strip_w, strip_h, 8, y += strip_h * big, big);
  sheet.save(path);
}

void write_stage(const std::filesystem::path& dir, std::string_view name, const Picture& picture,
                 const Artwork& art) {
  Image scene = picture.image;
  // The beast goes down first, so the knight would cover it wherever the two overlap.
  scene.draw(art.beast[0], 196, monster_top);
  scene.draw(art.hero[0], 120, hero_walk_top);
  draw_text(scene, 140, 60, "ENERGY=", ink::text);
  draw_text(scene, 228, 60, "487", ink::text);
  // Saves the scene twice, for example as stage1.png at screen size and stage1-4x.png enlarged.
  for (int scale : {1, 4}) {
    Sheet sheet(screen_width * scale, screen_height * scale);
    sheet.paste(scene, picture.palette, 0, 0, screen_width, screen_height, 0, 0, scale);
    sheet.save(dir / fmt::format("{}{}.png", name, scale == 1 ? "" : "-4x"));
  }
}

}  // namespace

// `dir` must already exist, as nothing here creates it. The sheets count stages from one, so
// stage1.png shows the meadow, while the game's stage1.pcx holds the castle.
void write_previews(const std::filesystem::path& dir, const Artwork& art) {
  write_contact_sheet(dir / "contact-sheet.png", art);
  write_font_sheet(dir / "font.png", art);
  write_stage(dir, "stage1", art.meadow, art);
  write_stage(dir, "stage2", art.castle, art);
  Sheet logo(screen_width, screen_height);
  logo.paste(art.title.image, art.title.palette, 0, 0, screen_width, screen_height, 0, 0, 1);
  logo.save(dir / "logo.png");
}

}  // namespace assetgen
