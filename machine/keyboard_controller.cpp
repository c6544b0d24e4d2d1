// The keyboard controller's byte queue, data latch and in-service state.
#include "keyboard_controller.h"

#include <algorithm>
#include <vector>

namespace vpc {

// Incoming bytes join the back of a queue whose stamps never go down: after a byte at 80, one
// stamped 50 is kept at 80. Delivery moves the front byte to the latch, so the queue must not be
// empty.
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

void KeyboardController::save(StateWriter& out) const {
  const std::vector<StampedByte> waiting(queue_.begin(), queue_.end());
  out.put_list<StampedByte>(waiting);
  out.put(last_stamp_);
  out.put(latch_);
  out.put(in_service_);
}

// Reads the fields in the order save wrote them.
void KeyboardController::load(StateReader& in) {
  const std::vector<StampedByte> waiting = in.get_list<StampedByte>();
  queue_.assign(waiting.begin(), waiting.end());
  last_stamp_ = in.get<Ticks>();
  latch_ = in.get<uint8_t>();
  in_service_ = in.get<bool>();
}

}  // namespace vpc
