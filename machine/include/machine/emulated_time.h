// The emulated clock's unit. One tick is 1/53,760,000 s, so that both costs the machine charges
// are whole numbers: a millisecond is 53,760 ticks and one write to the DAC data port,
// 1/(70*768) s, is 1,000 ticks; a 70 Hz refresh period is 768,000 ticks.
#pragma once
#include <cstdint>

namespace vpc {

using Ticks = int64_t;

constexpr Ticks kTicksPerSecond = 53'760'000;
constexpr Ticks kTicksPerMs = 53'760;
constexpr Ticks kRefreshTicks = kTicksPerSecond / 70;
constexpr Ticks kDacWriteTicks = kTicksPerSecond / (70 * 768);

// Emulated milliseconds as a real number, for the trace and for messages.
constexpr double ticks_to_ms(Ticks t) {
  return static_cast<double>(t) / kTicksPerMs;
}

// The emulated time of refresh number k (refreshes fall at multiples of 1/70 s).
constexpr Ticks refresh_time(int64_t k) {
  return k * kRefreshTicks;
}

}  // namespace vpc
