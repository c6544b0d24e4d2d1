// The keyboard controller's byte queue, data latch and in-service state.
#include "keyboard_controller.h"

#include <algorithm>

namespace vpc {

Ticks KeyboardController::queue(Ticks stamp, uint8_t byte) {
  last_stamp_ = std::max(stamp, last_stamp_);
  queue_.push_back({last_stamp_, byte});
  return last_stamp_;
}

StampedByte KeyboardController::deliver() {
  const StampedByte delivered = queue_.front();
  queue_.pop_front();
  latch_ = delivered.byte;
  in_service_ = true;
  return delivered;
}

}  // namespace vpc
