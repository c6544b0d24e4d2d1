// The colours shared by both stages (indices 0-63: sprites, text, UI) and helpers for the
// ramps each picture adds above them. Values are the VGA's 6-bit levels, 0-63.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "tools/assetgen/image.h"

namespace assetgen {

struct Rgb {
  uint8_t r;
  uint8_t g;
  uint8_t b;
};

using Palette = std::array<Rgb, 256>;

// Index 0 is black and transparent in sprites.
namespace ink {
inline constexpr uint8_t outline = 1;
inline constexpr uint8_t deep_shadow = 2;
inline constexpr uint8_t white = 3;
inline constexpr uint8_t text = 4;
inline constexpr uint8_t text_shadow = 5;
inline constexpr uint8_t sheet_mark = 6;  // the preview sheets' hit-rectangle frames
}  // namespace ink

// Material ramps of the shared block, dark to light.
inline constexpr Ramp steel = {9, 10, 11, 12};
inline constexpr Ramp steel_far = {8, 9, 10, 11};
inline constexpr Ramp gold = {14, 15, 16, 17};
inline constexpr Ramp cloth = {18, 19, 20, 21};
inline constexpr Ramp cloth_far = {18, 18, 19, 20};
inline constexpr Ramp leather = {22, 23, 24, 25};
inline constexpr Ramp blade = {10, 26, 27, 3};
inline constexpr Ramp smear = {28, 28, 29, 29};
inline constexpr Ramp fur = {33, 34, 35, 36};
inline constexpr Ramp fur_far = {32, 33, 34, 35};
inline constexpr Ramp belly = {34, 37, 38, 38};
inline constexpr Ramp bone = {40, 41, 42, 43};
inline constexpr Ramp hurt = {46, 47, 48, 49};
inline constexpr uint8_t eye_red = 44;
inline constexpr uint8_t eye_glint = 45;
inline constexpr uint8_t mouth = 50;

// A palette with the shared block filled in and every other entry black.
Palette shared_palette();

// Fills entries first .. first+count-1 with an even blend through the given colours.
void blend(Palette& palette, int first, int count, std::initializer_list<Rgb> stops);

// Largest 6-bit value of any entry.
int brightest(const Palette& palette);

}  // namespace assetgen
