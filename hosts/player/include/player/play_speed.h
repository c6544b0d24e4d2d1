// Slow motion's steps: the emulated clock at a quarter, a half, three quarters or all of real
// time. Only the wall time a moment is due at changes; the game, its keys' stamps and every
// recording stay as at full speed. Each start plays at full speed.
#pragma once
#include <array>

namespace vpc {

inline constexpr std::array<int, 4> kPlaySpeeds{25, 50, 75, 100};
inline constexpr int kFullSpeed = 100;

// The step below `percent`, or the slowest; the step above it, or full speed.
int slower_speed(int percent);
int faster_speed(int percent);

}  // namespace vpc
