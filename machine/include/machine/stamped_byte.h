// A keyboard byte with the emulated time it reached the keyboard controller.
#pragma once
#include <cstdint>

#include "machine/emulated_time.h"

namespace vpc {

struct StampedByte {
  Ticks stamp;
  uint8_t byte;
  friend bool operator==(const StampedByte&, const StampedByte&) = default;
};

}  // namespace vpc
