// Game values are signed 16-bit words that wrap around at their limits, as on the 8086.
// Every sum or difference the game keeps goes through these helpers, so the rule lives here once.
#pragma once
#include <cstdint>

inline int16_t word(int value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}
inline int16_t add16(int16_t a, int b) {
  return word(a + b);
}
inline int16_t sub16(int16_t a, int b) {
  return word(a - b);
}
