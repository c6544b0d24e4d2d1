// The beast: a plum-furred boar with a bone horn and tusks, facing left. The walking poses move
// its four legs in diagonal pairs (the body rides higher on the straight legs between); the
// first dying pose rears up pale with the shock of the blow, the second lies collapsed on its
// side.
#include "tools/assetgen/beast.h"

#include <cmath>
#include <numbers>
#include <string_view>

#include "tools/assetgen/knight.h"
#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

// Builds the five beast frames by painting overlapping parts into small images in which index 0 is
// transparent. Each part is a mask passed to shade, which darkens edges that meet earlier paint,
// so the parts run from far to near and the outline pass comes last. Standing poses are placed
// relative to a hip height and drawn twice, first to measure where the hooves land and then at the
// corrected height. The fallen pose is laid out from the ground line directly.
struct BeastPose {
  double legs[4];  // degrees from straight down, positive towards the back (right): far front,
                   // far back, near front, near back
  double rear;     // degrees the front end is lifted
  // Selects the hurt ramp and the shut eye; the lift comes from rear alone.
  bool struck;
};

constexpr double leg_length = 8.0;

// With y growing downwards, positive degrees turn a point anticlockwise on screen, so callers
// negate the angle to raise what lies left of the pivot.
Point rotate(Point p, Point about, double degrees) {
  double a = degrees * std::numbers::pi / 180.0;
  double dx = p.x - about.x;
  double dy = p.y - about.y;
  return {about.x + dx * std::cos(a) + dy * std::sin(a),
          about.y - dx * std::sin(a) + dy * std::cos(a)};
}

Point leg_end(Point hip, double degrees) {
  double a = degrees * std::numbers::pi / 180.0;
  return {hip.x + std::sin(a) * leg_length, hip.y + std::cos(a) * leg_length};
}

// Both maps are 3 x 3 and share one ink table; '.' has no ink, so the coat shows through.
constexpr std::string_view open_eye[] = {"kk.", "rgk", "rrk"};
constexpr std::string_view shut_eye[] = {"k.k", ".k.", "k.k"};
constexpr Ink eye_inks[] = {{'k', ink::outline}, {'r', eye_red}, {'g', eye_glint}};

void draw_leg(Image& image, Point hip, double degrees, const Ramp& ramp) {
  Point foot = leg_end(hip, degrees);
  Mask leg(image);
  leg.capsule(hip, foot, 2.6);
  shade(image, leg, ramp, 1);
  Mask hoof(image);
  hoof.ellipse({foot.x - 0.5, foot.y + 0.6}, 2.6, 1.6);
  shade(image, hoof, bone, 0);
}

// Scans upwards from the bottom and stops at the first painted row; an empty image gives 0, the
// same as paint in row 0 only.
int lowest_row(const Image& image) {
  for (int y = image.height() - 1; y >= 0; --y)
    for (int x = 0; x < image.width(); ++x)
      if (image.get(x, y) != 0) return y;
  return 0;
}

Image draw_walker_at(const BeastPose& pose, double hip_y) {
  Image image(60, 44);
  const Ramp& coat = pose.struck ? hurt : fur;
  // The pivot lies midway between the hind hips at 42 and 46, so rearing leaves those hips in
  // place.
  const Point pivot = {44.0, hip_y};
  auto lift = [&](Point p) { return rotate(p, pivot, -pose.rear); };

  // Front legs turn with the body: the hip is lifted and rear is subtracted from the angle. With
  // rear 16, a leg of -25 is drawn at -41 and its hip rises by about 6.6 pixels.
  draw_leg(image, lift({20.0, hip_y}), pose.legs[0] - pose.rear, fur_far);
  draw_leg(image, {42.0, hip_y}, pose.legs[1], fur_far);

  Mask tail(image);
  tail.capsule(lift({50.0, hip_y - 8.0}), lift({56.0, hip_y - 13.0}), 1.4);
  shade(image, tail, coat, 0);

  // A ridge of spines along the back.
  for (int i = 0; i < 5; ++i) {
    double x = 22.0 + i * 6.0;
    // Spines go in before the body, which then covers their roots.
    const Point spine[] = {lift({x - 3.0, hip_y - 14.0}), lift({x + 4.0, hip_y - 20.0 + i * 0.6}),
                           lift({x + 3.0, hip_y - 12.0})};
    Mask m(image);
    m.polygon(spine);
    shade(image, m, fur_far, 0);
  }

  Mask body(image);
  // Only the centre is lifted; the ellipse's axes stay level even when the beast rears.
  body.ellipse(lift({34.0, hip_y - 6.0}), 17.0, 9.5);
  shade(image, body, coat, 3);
  Mask under(image);
  // The intersection keeps the belly patch from spilling past the body.
  under.ellipse(lift({31.0, hip_y - 1.0}), 13.0, 4.0).intersect(body);
  shade(image, under, pose.struck ? hurt : belly, 1);

  Mask head(image);
  head.ellipse(lift({15.0, hip_y - 8.0}), 9.0, 7.5);
  shade(image, head, coat, 2);
  Mask ear(image);
  const Point ear_shape[] = {lift({18.0, hip_y - 13.0}), lift({25.0, hip_y - 18.0}),
                             lift({23.0, hip_y - 11.0})};
  ear.polygon(ear_shape);
  shade(image, ear, fur_far, 0);
  Mask horn(image);
  horn.capsule(lift({14.0, hip_y - 14.0}), lift({11.0, hip_y - 19.0}), 1.6)
      .capsule(lift({11.0, hip_y - 19.0}), lift({13.5, hip_y - 23.0}), 1.0);
  shade(image, horn, bone, 0);
  Mask snout(image);
  snout.ellipse(lift({7.0, hip_y - 5.0}), 4.5, 3.6);
  shade(image, snout, pose.struck ? hurt : belly, 1);
  Point nostril = lift({4.0, hip_y - 6.0});
  image.set(static_cast<int>(nostril.x), static_cast<int>(nostril.y), mouth);
  Mask jaw(image);
  jaw.capsule(lift({6.0, hip_y - 1.5}), lift({14.0, hip_y - 1.0}), 0.8);
  fill(image, jaw, mouth);
  Mask tusk(image);
  tusk.capsule(lift({9.0, hip_y - 1.5}), lift({6.0, hip_y - 8.5}), 1.1);
  shade(image, tusk, bone, 0);

  Point eye = lift({11.0, hip_y - 12.0});
  stamp(image, static_cast<int>(eye.x), static_cast<int>(eye.y),
        pose.struck ? std::span<const std::string_view>(shut_eye) : open_eye, eye_inks);

  draw_leg(image, lift({24.0, hip_y + 1.0}), pose.legs[2] - pose.rear, coat);
  draw_leg(image, {46.0, hip_y + 1.0}, pose.legs[3], coat);
  // Must follow every part, since shade would take ring pixels for neighbouring paint.
  outline(image, ink::outline);
  return image;
}

// The hooves stand on the ground: the lowest outline pixel lands on row sole.
Image draw_walker(const BeastPose& pose, int sole) {
  // The probe height must leave the hooves and their ring inside the 44 rows, or the measurement
  // is cut short. Standing straight, the lowest row is 41, so for sole 37 the hips move from 30 to
  // 26. The shift is a whole number, which keeps the pixel pattern unchanged.
  const double probe = 30.0;
  return draw_walker_at(pose, probe + sole - lowest_row(draw_walker_at(pose, probe)));
}

// Collapsed on its side, legs stiff towards the viewer, the head down on the ground.
Image draw_fallen(int sole) {
  Image image(78, 40);
  // The half puts ground on the pixel centres of row sole. The body's ellipse just reaches that
  // line, so its last filled row is 36 for sole 37 and the outline lands on 37 without a probe.
  const double ground = sole + 0.5;
  for (int i = 0; i < 2; ++i) {
    Point hip = {40.0 + i * 16.0, ground - 8.0};
    Mask leg(image);
    leg.capsule(hip, {hip.x + 11.0, hip.y - 9.0 - i * 2.0}, 2.5);
    shade(image, leg, fur_far, 1);
  }
  Mask tail(image);
  tail.capsule({63.0, ground - 4.0}, {70.0, ground - 2.0}, 1.4);
  shade(image, tail, fur, 0);
  Mask body(image);
  body.ellipse({43.0, ground - 8.0}, 21.0, 8.0);
  shade(image, body, fur, 3);
  Mask under(image);
  // The belly sits above the body's centre because the beast lies on its side.
  under.ellipse({44.0, ground - 13.5}, 15.0, 3.5).intersect(body);
  shade(image, under, belly, 1);
  Mask head(image);
  head.ellipse({17.0, ground - 6.5}, 9.0, 6.0);
  shade(image, head, fur, 2);
  Mask snout(image);
  snout.ellipse({8.0, ground - 4.0}, 4.5, 3.0);
  shade(image, snout, belly, 1);
  Mask horn(image);
  horn.capsule({20.0, ground - 11.0}, {25.0, ground - 15.0}, 1.5)
      .capsule({25.0, ground - 15.0}, {29.0, ground - 13.0}, 1.0);
  shade(image, horn, bone, 0);
  Mask tusk(image);
  tusk.capsule({9.0, ground - 1.5}, {5.0, ground - 6.0}, 1.0);
  shade(image, tusk, bone, 0);
  stamp(image, 14, static_cast<int>(ground - 10.0), shut_eye, eye_inks);
  for (int i = 0; i < 2; ++i) {
    Point hip = {34.0 + i * 16.0, ground - 5.0};
    Point foot = {hip.x + 12.0, hip.y - 4.0 + i};
    Mask leg(image);
    leg.capsule(hip, foot, 2.6);
    shade(image, leg, fur, 1);
    Mask hoof(image);
    // Taller than wide, unlike the standing hoof, because the leg now points sideways.
    hoof.ellipse({foot.x + 1.0, foot.y}, 1.6, 2.4);
    shade(image, hoof, bone, 0);
  }
  outline(image, ink::outline);
  return image;
}

}  // namespace

// The order is the file order, so a new pose in the middle would renumber those after it.
std::vector<Image> beast_sprites() {
  constexpr int sole = ground_row - monster_top;  // 37
  std::vector<Image> sprites;
  sprites.push_back(draw_walker({{-18.0, 14.0, 14.0, -18.0}, 0.0, false}, sole));
  sprites.push_back(draw_walker({{0.0, 0.0, 0.0, 0.0}, 0.0, false}, sole));
  sprites.push_back(draw_walker({{14.0, -18.0, -18.0, 14.0}, 0.0, false}, sole));
  sprites.push_back(draw_walker({{-25.0, 8.0, -10.0, 12.0}, 16.0, true}, sole));
  sprites.push_back(draw_fallen(sole));
  return sprites;
}

}  // namespace assetgen
