// An indexed-colour drawing surface, pixel masks for shapes, and the shading passes the art uses.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace assetgen {

struct Point {
  double x;
  double y;
};

// Palette indices of one material from dark to light: shadow, mid, light, highlight.
using Ramp = std::array<uint8_t, 4>;

class Image {
 public:
  Image(int width, int height, uint8_t fill = 0);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Pixels outside the image read as 0 and writes there are dropped.
  uint8_t get(int x, int y) const { return contains(x, y) ? pixels_[index(x, y)] : 0; }
  void set(int x, int y, uint8_t colour) {
    if (contains(x, y)) pixels_[index(x, y)] = colour;
  }
  std::span<const uint8_t> pixels() const { return pixels_; }

  // Inclusive corners.
  void fill_rect(int x0, int y0, int x1, int y1, uint8_t colour);
  // Copies the non-zero pixels of source with its top-left corner at (x, y).
  void draw(const Image& source, int x, int y);

 private:
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

// The set of pixels a shape covers, the same size as the image it is painted into.
class Mask {
 public:
  Mask(int width, int height);
  explicit Mask(const Image& like) : Mask(like.width(), like.height()) {}

  bool has(int x, int y) const;
  void add(int x, int y);
  void remove(int x, int y);
  Mask& ellipse(Point centre, double rx, double ry);
  // A line of the given radius with round ends: limbs, blades, branches.
  Mask& capsule(Point a, Point b, double radius);
  Mask& polygon(std::span<const Point> corners);
  Mask& rect(int x0, int y0, int x1, int y1);
  // Keeps only the pixels that lie in both masks.
  Mask& intersect(const Mask& other);

 private:
  int width_;
  int height_;
  std::vector<bool> bits_;
};

// Paints a mask with bevel shading for a light from the top left: a highlight rim on the upper
// and left edges, a light band of `band` pixels within it, the mid tone inside and the shadow
// on the lower and right edges. Where the mask borders pixels already painted, its edge takes
// the shadow tone, so overlapping parts stay apart.
void shade(Image& image, const Mask& mask, const Ramp& ramp, int band = 2);
// Paints a mask in one colour.
void fill(Image& image, const Mask& mask, uint8_t colour);
// Rings every opaque region with one pixel of colour on the transparent side.
void outline(Image& image, uint8_t colour);
// Mirrors an image left to right.
Image mirrored(const Image& image);

// One character of a hand-written pixel map and the palette index it stands for.
struct Ink {
  char key;
  uint8_t colour;
};
// Draws a pixel map (one string a row) with its top-left corner at (x, y); characters without
// an ink, such as '.', are transparent. With flip the map is drawn mirrored left to right.
void stamp(Image& image, int x, int y, std::span<const std::string_view> rows,
           std::span<const Ink> inks, bool flip = false);

}  // namespace assetgen
