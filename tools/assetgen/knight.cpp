// The knight, drawn from a jointed pose: steel limbs and breastplate, red tabard and plume, a
// hand-drawn helmet, and a sword that the arm carries through the swing. Each pose's feet are
// set down on its sprite's ground row, so the stance foot always touches the path.
#include "tools/assetgen/knight.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <string_view>

#include "tools/assetgen/palette.h"

namespace assetgen {
namespace {

// Joint angles in degrees from straight down; positive swings towards the front (right).
struct Limb {
  double upper;
  double lower;
};

struct Arc {
  double from;  // sword angles, degrees from straight up, positive forward
  double to;
};

struct Pose {
  Limb back_leg;
  Limb front_leg;
  Limb back_arm;
  Limb front_arm;
  double sword;  // degrees from straight up, positive leaning forward
  double lean;   // how far the shoulders sit ahead of the hips
  std::optional<Arc> trail;
};

// Where a sprite is cut: its size, the torso's column and the row its lowest pixel sits on.
struct Frame {
  int width;
  int height;
  int body_column;
  int sole_row;
};

constexpr double thigh = 7.0;
constexpr double shin = 6.5;
constexpr double upper_arm = 5.0;
constexpr double forearm = 4.5;
constexpr double torso = 11.0;

Point along(Point from, double degrees_from_down, double length) {
  double a = degrees_from_down * std::numbers::pi / 180.0;
  return {from.x + std::sin(a) * length, from.y + std::cos(a) * length};
}

Point hip_joint(Point hip, bool front) {
  return {hip.x + (front ? 1.0 : -1.0), hip.y + 1.0};
}

Point foot(Point hip, const Limb& leg, bool front) {
  return along(along(hip_joint(hip, front), leg.upper, thigh), leg.lower, shin);
}

Mask boot(const Image& like, Point at) {
  Mask m(like);
  m.ellipse({at.x + 1.2, at.y + 0.6}, 3.0, 1.9);
  return m;
}

void draw_leg(Image& image, Point hip, const Limb& leg, bool front) {
  Point h = hip_joint(hip, front);
  Point knee = along(h, leg.upper, thigh);
  Point f = along(knee, leg.lower, shin);
  Mask limb(image);
  limb.capsule(h, knee, 2.3).capsule(knee, f, 2.0);
  shade(image, limb, front ? steel : steel_far, 1);
  Mask knee_cop(image);
  knee_cop.ellipse(knee, 1.6, 1.6);
  shade(image, knee_cop, front ? steel : steel_far, 1);
  shade(image, boot(image, f), leather, 1);
}

Point hand_of(Point shoulder, const Limb& arm) {
  return along(along(shoulder, arm.upper, upper_arm), arm.lower, forearm);
}

void draw_arm(Image& image, Point shoulder, const Limb& arm, bool front) {
  Point elbow = along(shoulder, arm.upper, upper_arm);
  Point hand = along(elbow, arm.lower, forearm);
  Mask limb(image);
  limb.capsule(shoulder, elbow, 1.9).capsule(elbow, hand, 1.7);
  shade(image, limb, front ? steel : steel_far, 1);
  Mask glove(image);
  glove.ellipse(hand, 1.8, 1.8);
  shade(image, glove, leather, 1);
}

Point sword_direction(double degrees_from_up) {
  double a = degrees_from_up * std::numbers::pi / 180.0;
  return {std::sin(a), -std::cos(a)};
}

void draw_sword(Image& image, Point hand, double angle) {
  Point d = sword_direction(angle);
  Point across = {-d.y, d.x};
  auto at = [&](double t, double s = 0.0) {
    return Point{hand.x + d.x * t + across.x * s, hand.y + d.y * t + across.y * s};
  };
  Mask blade_mask(image);
  blade_mask.capsule(at(3.0), at(14.0), 1.15);
  shade(image, blade_mask, blade, 1);
  Mask guard(image);
  guard.capsule(at(2.2, -2.6), at(2.2, 2.6), 0.9);
  shade(image, guard, gold, 1);
  Mask pommel(image);
  pommel.ellipse(at(-2.4), 1.1, 1.1);
  shade(image, pommel, gold, 1);
}

// The pale crescent a fast blade leaves behind it, swept around the shoulder; it is thin at
// the trailing end and full at the blade.
void draw_trail(Image& image, Point centre, const Arc& arc) {
  Mask m(image);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      double dx = x + 0.5 - centre.x;
      double dy = y + 0.5 - centre.y;
      double angle = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
      double t = (angle - arc.from) / (arc.to - arc.from);
      if (t < 0.0 || t > 1.0) continue;
      double r = std::sqrt(dx * dx + dy * dy);
      if (r <= 16.0 && r >= 16.0 - 1.0 - 6.0 * t) m.add(x, y);
    }
  shade(image, m, smear, 1);
}

constexpr std::string_view helmet_rows[] = {
    "...mllm....",  //
    "..mhhllmm..",  //
    ".mhhllllmm.",  //
    ".mhllllmmmd",  //
    "mhllllmkkkk",  //
    "mlllmmmmmmd",  //
    "mllmmmmkmkd",  //
    "dmmmmmmmmd.",  //
    ".ddmmmmdd..",  //
    "..gGGGgg...",  //
};
constexpr Ink helmet_inks[] = {{'h', steel[3]}, {'l', steel[2]},     {'m', steel[1]},
                               {'d', steel[0]}, {'k', ink::outline}, {'g', gold[1]},
                               {'G', gold[2]}};

void draw_knight(Image& image, const Pose& pose, Point hip) {
  Point shoulders = {hip.x + pose.lean, hip.y - torso};
  Point front_shoulder = {shoulders.x + 0.5, shoulders.y + 1.5};
  Point back_shoulder = {shoulders.x - 1.5, shoulders.y + 1.0};

  if (pose.trail) draw_trail(image, front_shoulder, *pose.trail);
  draw_arm(image, back_shoulder, pose.back_arm, false);
  draw_leg(image, hip, pose.back_leg, false);

  Mask plume(image);
  plume
      .capsule({shoulders.x - 0.5, shoulders.y - 9.5}, {shoulders.x - 4.0, shoulders.y - 11.3}, 1.7)
      .capsule({shoulders.x - 4.0, shoulders.y - 11.3}, {shoulders.x - 7.5, shoulders.y - 10}, 1.6)
      .capsule({shoulders.x - 7.5, shoulders.y - 10}, {shoulders.x - 8.5, shoulders.y - 7}, 1.2);
  shade(image, plume, cloth, 1);

  // A red surcoat over the mail, belted, with a gold cross on the chest.
  const Point coat[] = {{shoulders.x - 4.5, shoulders.y - 0.5},
                        {shoulders.x + 4.0, shoulders.y - 0.5},
                        {shoulders.x + 5.0, shoulders.y + 4.0},
                        {hip.x + 4.5, hip.y - 3.0},
                        {hip.x + 6.0, hip.y + 4.5},
                        {hip.x - 6.0, hip.y + 4.5},
                        {hip.x - 4.5, hip.y - 3.0},
                        {shoulders.x - 5.5, shoulders.y + 4.0}};
  Mask surcoat(image);
  surcoat.polygon(coat);
  shade(image, surcoat, cloth, 2);
  Mask belt(image);
  belt.rect(static_cast<int>(std::floor(hip.x - 4.5)), static_cast<int>(hip.y - 3.0),
            static_cast<int>(std::floor(hip.x + 4.5)), static_cast<int>(hip.y - 2.0));
  shade(image, belt, leather, 0);
  const int cx = static_cast<int>(std::floor(shoulders.x + 0.5));
  const int cy = static_cast<int>(std::floor(shoulders.y + 3.0));
  image.fill_rect(cx, cy - 1, cx, cy + 3, gold[2]);
  image.fill_rect(cx - 1, cy, cx + 1, cy, gold[2]);
  image.set(cx + 1, cy + 1, gold[0]);
  image.set(static_cast<int>(hip.x + 1.5), static_cast<int>(hip.y - 3.0), gold[3]);
  image.set(static_cast<int>(hip.x + 1.5), static_cast<int>(hip.y - 2.0), gold[1]);

  draw_leg(image, hip, pose.front_leg, true);

  stamp(image, static_cast<int>(std::lround(shoulders.x - 5.0)),
        static_cast<int>(std::lround(shoulders.y - 10.0)), helmet_rows, helmet_inks);

  Point hand = hand_of(front_shoulder, pose.front_arm);
  draw_sword(image, hand, pose.sword);
  draw_arm(image, front_shoulder, pose.front_arm, true);
  Mask pauldron(image);
  pauldron.ellipse({front_shoulder.x - 0.5, front_shoulder.y - 0.3}, 2.8, 2.3);
  shade(image, pauldron, steel, 1);
  outline(image, ink::outline);
}

// Lowest row any pixel of the boots covers, outline included, for the hips at `hip`.
int lowest_row(const Pose& pose, Point hip, int width, int height) {
  Image probe(width, height);
  fill(probe, boot(probe, foot(hip, pose.back_leg, false)), 1);
  fill(probe, boot(probe, foot(hip, pose.front_leg, true)), 1);
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x)
      if (probe.get(x, y) != 0) return y + 1;
  return 0;
}

Image render(const Pose& pose, const Frame& frame) {
  const double column = frame.body_column + 0.5;
  const double probe_hip = 30.5;
  int drop = frame.sole_row - lowest_row(pose, {column, probe_hip}, frame.width, frame.height + 40);
  Image image(frame.width, frame.height);
  draw_knight(image, pose, {column, probe_hip + drop});
  return image;
}

// One walk cycle in seven steps. The legs swing in opposite phase and the knee of the leg
// swinging forward bends to lift the foot clear. The sword arm is keyed by hand: held forward,
// it dips once a cycle, on the step where the near foot comes down.
Pose walk_pose(int step) {
  constexpr std::array sword_reach = {0.1, 1.1, 1.2, 0.8, 0.55, 0.65, 1.0};
  double phase = 2.0 * std::numbers::pi * (step - 1.5) / 7.0 - std::numbers::pi / 2.0;
  double s = std::sin(phase);
  double c = std::cos(phase);
  auto leg = [](double swing, double forward_speed) {
    double upper = 30.0 * swing;
    return Limb{upper, upper - 48.0 * std::max(0.0, forward_speed)};
  };
  double reach = sword_reach[step];
  Pose p{};
  p.front_leg = leg(s, c);
  p.back_leg = leg(-s, -c);
  p.front_arm = {30.0 * reach, 30.0 * reach + 60.0};
  p.back_arm = {25.0 * s, 25.0 * s + 25.0};
  p.sword = 50.0 + 35.0 * reach;
  p.lean = 1.0;
  return p;
}

}  // namespace

std::vector<Image> knight_sprites() {
  constexpr std::array walk_widths = {32, 48, 48, 36, 36, 36, 44};
  constexpr int walk_sole = ground_row - hero_walk_top;           // 39
  constexpr int attack_sole = walk_sole + attack_shift;           // 51
  constexpr int attack_column = hero_body_column + attack_shift;  // 22
  std::vector<Image> sprites;
  for (int step = 0; step < 7; ++step)
    sprites.push_back(
        render(walk_pose(step), {walk_widths[step], 48, hero_body_column, walk_sole}));

  const Limb lunge_front = {28.0, 8.0};
  const Limb lunge_back = {-30.0, -18.0};
  // Wind-up: the sword drawn back over the shoulder.
  sprites.push_back(
      render({lunge_back, {14.0, 4.0}, {-20.0, 10.0}, {205.0, 240.0}, -95.0, -1.0, std::nullopt},
             {44, 52, attack_column, attack_sole}));
  // Overhead: the blade at the top of its arc.
  sprites.push_back(
      render({lunge_back, {18.0, 6.0}, {-30.0, 0.0}, {165.0, 195.0}, -40.0, 0.0, Arc{-95.0, -40.0}},
             {40, 52, attack_column, attack_sole}));
  // The cut: the blade comes over and down in front.
  sprites.push_back(
      render({lunge_back, lunge_front, {-35.0, -10.0}, {120.0, 95.0}, 70.0, 2.0, Arc{-30.0, 70.0}},
             {44, 52, attack_column, attack_sole}));
  // Follow-through: the blade low and forward, the body deep in the lunge.
  sprites.push_back(render(
      {{-38.0, -25.0}, {35.0, 5.0}, {-40.0, -20.0}, {70.0, 85.0}, 112.0, 3.0, Arc{45.0, 112.0}},
      {48, 56, attack_column, attack_sole}));
  // Recovery hop, also the whole jump: knees tucked, sword raised. It is cut halfway between the
  // attack and the walk placement (6 columns right of the attack body, its lowest pixel 6 rows
  // above the attack ground row), so it sits 6 px off in either use instead of 12 in one.
  sprites.push_back(
      render({{40.0, -35.0}, {75.0, -5.0}, {-20.0, 20.0}, {140.0, 165.0}, 30.0, 1.0, std::nullopt},
             {36, 64, hero_body_column + attack_shift / 2, attack_sole - 6}));
  return sprites;
}

}  // namespace assetgen
