// Drawing surface, shape masks and the bevel shading and outline passes.
#include "tools/assetgen/image.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// Rasterises shapes into masks and paints those masks into indexed images, with index 0 as the
// transparent colour. The shape methods add to what a mask already holds and return it, so chained
// calls form one silhouette without inner seams. shade then picks a tone for each pixel from its
// distance to the mask's edges and from paint left by earlier calls, which makes the painting
// order visible in the result. outline works on the whole image and belongs after the parts are in
// place.
Image::Image(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

// Corners in reverse order draw nothing, and set drops whatever falls outside.
void Image::fill_rect(int x0, int y0, int x1, int y1, uint8_t colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) set(x, y, colour);
}

void Image::draw(const Image& source, int x, int y) {
  for (int v = 0; v < source.height(); ++v)
    for (int u = 0; u < source.width(); ++u)
      if (uint8_t c = source.get(u, v); c != 0) set(x + u, y + v, c);
}

Mask::Mask(int width, int height)
    : width_(width), height_(height), bits_(static_cast<std::size_t>(width * height), false) {}

bool Mask::has(int x, int y) const {
  return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[y * width_ + x];
}

void Mask::add(int x, int y) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[y * width_ + x] = true;
}

void Mask::remove(int x, int y) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) bits_[y * width_ + x] = false;
}

// Pixel (x, y) is inside a shape when its centre (x + 0.5, y + 0.5) is.
Mask& Mask::ellipse(Point centre, double rx, double ry) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      double dx = (x + 0.5 - centre.x) / rx;
      double dy = (y + 0.5 - centre.y) / ry;
      if (dx * dx + dy * dy <= 1.0) add(x, y);
    }
  return *this;
}

// Each pixel centre is projected onto the segment and t is clamped to its ends, which rounds them.
// From (0, 0) to (10, 0) with radius 2, pixel (11, 0) gives t = 1.15, clamped to 1, and a squared
// distance of 2.5 against 4, so it is inside. Equal end points give a disc.
Mask& Mask::capsule(Point a, Point b, double radius) {
  double lx = b.x - a.x;
  double ly = b.y - a.y;
  double length2 = lx * lx + ly * ly;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      double px = x + 0.5 - a.x;
      double py = y + 0.5 - a.y;
      double t = length2 > 0 ? std::clamp((px * lx + py * ly) / length2, 0.0, 1.0) : 0.0;
      double dx = px - t * lx;
      double dy = py - t * ly;
      if (dx * dx + dy * dy <= radius * radius) add(x, y);
    }
  return *this;
}

// Even-odd rule on pixel centres.
Mask& Mask::polygon(std::span<const Point> corners) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      double px = x + 0.5;
      double py = y + 0.5;
      bool inside = false;
      // With no corners j wraps round, but the loop body never runs, so it is not used.
      for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point& p = corners[i];
        const Point& q = corners[j];
        // The strict comparison on both ends counts a shared corner once and skips horizontal
        // edges, so the division never has a zero divisor.
        if ((p.y > py) != (q.y > py) && px < (q.x - p.x) * (py - p.y) / (q.y - p.y) + p.x)
          inside = !inside;
      }
      if (inside) add(x, y);
    }
  return *this;
}

Mask& Mask::rect(int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) add(x, y);
  return *this;
}

// Pixels beyond the other mask's size count as absent and are removed too.
Mask& Mask::intersect(const Mask& other) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (!other.has(x, y)) remove(x, y);
  return *this;
}

namespace {

// Steps from (x, y) in direction (dx, dy) until the mask is left: 1 for an edge pixel.
int run_length(const Mask& mask, int x, int y, int dx, int dy, int limit) {
  // The start pixel is counted without a test, so callers check that it is in the mask.
  int steps = 1;
  while (steps < limit && mask.has(x + dx * steps, y + dy * steps)) ++steps;
  return steps;
}

}  // namespace

void shade(Image& image, const Mask& mask, const Ramp& ramp, int band) {
  // Runs need counting only just past the band; the cap must be at least 2 even for band 0, to
  // tell an edge pixel from an inner one.
  const int limit = band + 2;
  Image painted = image;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (!mask.has(x, y)) continue;
      int up = run_length(mask, x, y, 0, -1, limit);
      int left = run_length(mask, x, y, -1, 0, limit);
      int down = run_length(mask, x, y, 0, 1, limit);
      int right = run_length(mask, x, y, 1, 0, limit);
      // A run of 1 means the neighbour is outside the mask, so a non-zero value there is earlier
      // paint. Over a fully painted background the whole rim therefore turns to shadow.
      bool touches_painted =
          (up == 1 && painted.get(x, y - 1) != 0) || (left == 1 && painted.get(x - 1, y) != 0) ||
          (down == 1 && painted.get(x, y + 1) != 0) || (right == 1 && painted.get(x + 1, y) != 0);
      uint8_t colour = ramp[1];
      // Shadow is tested before highlight, so a stroke one pixel high is all shadow. The up > 1
      // condition leaves the top right corner to the highlight.
      if (touches_painted || down == 1 || (right == 1 && up > 1))
        colour = ramp[0];
      else if (up == 1 || left == 1)
        colour = ramp[3];
      else if (std::min(up, left) <= band)
        colour = ramp[2];
      image.set(x, y, colour);
    }
}

void fill(Image& image, const Mask& mask, uint8_t colour) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (mask.has(x, y)) image.set(x, y, colour);
}

void outline(Image& image, uint8_t colour) {
  // Testing the copy keeps the ring one pixel wide; reading the image being written would let new
  // ring pixels spread right and down. Diagonal contact does not count, and a shape touching the
  // image border gets no ring on that side.
  Image before = image;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (before.get(x, y) == 0 && (before.get(x - 1, y) != 0 || before.get(x + 1, y) != 0 ||
                                    before.get(x, y - 1) != 0 || before.get(x, y + 1) != 0))
        image.set(x, y, colour);
}

Image mirrored(const Image& image) {
  Image result(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) result.set(image.width() - 1 - x, y, image.get(x, y));
  return result;
}

void stamp(Image& image, int x, int y, std::span<const std::string_view> rows,
           std::span<const Ink> inks, bool flip) {
  for (std::size_t v = 0; v < rows.size(); ++v) {
    const std::string_view row = rows[v];
    for (std::size_t u = 0; u < row.size(); ++u) {
      auto ink =
          std::find_if(inks.begin(), inks.end(), [&](const Ink& i) { return i.key == row[u]; });
      if (ink == inks.end()) continue;
      // Flipping uses each row's own length, so rows of unequal length would not mirror about a
      // common axis. In a row of 3, column 0 goes to 2.
      int column = flip ? static_cast<int>(row.size() - 1 - u) : static_cast<int>(u);
      image.set(x + column, y + static_cast<int>(v), ink->colour);
    }
  }
}

}  // namespace assetgen
