// The keyboard controller and its line to the interrupt controller: scan-code bytes wait in
// arrival order with their emulated time; a delivered byte is latched for port 0x60 and its
// interrupt stays in service until the handler acknowledges it (0x20 to port 0x20).
#pragma once
#include <cstdint>
#include <deque>
#include <optional>

#include "machine/emulated_time.h"
#include "machine/stamped_byte.h"
#include "state_bytes.h"

namespace vpc {

class KeyboardController {
 public:
  // Returns the stamp actually kept: never earlier than the byte queued before it.
  Ticks queue(Ticks stamp, uint8_t byte);
  std::optional<StampedByte> next() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front();
  }
  size_t queued() const { return queue_.size(); }

  // Moves the next byte into the data latch and puts its interrupt in service.
  StampedByte deliver();
  void acknowledge() { in_service_ = false; }
  bool in_service() const { return in_service_; }
  uint8_t data() const { return latch_; }
  // A state's part: the bytes waiting, the latch and the in-service bit.
  void save(StateWriter& out) const;
  void load(StateReader& in);

 private:
  std::deque<StampedByte> queue_;
  Ticks last_stamp_ = 0;
  uint8_t latch_ = 0;
  bool in_service_ = false;
};

}  // namespace vpc
