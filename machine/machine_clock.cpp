// The emulated clock: advancing it handles the 70 Hz refreshes and the keyboard interrupts that
// fall inside the advance, in time order; wait_ms and wait_key are the game's ways to spend it.
#include <fmt/format.h>

#include <algorithm>

#include "machine_state.h"

namespace vpc {

Ticks Machine::deliverable_key_time() const {
  const State& s = *s_;
  const std::optional<StampedByte> next = s.keyboard.next();
  if (!next || !s.interrupt_flag || s.keyboard.in_service()) return kNoDeliverableKey;
  // A byte queued with a stamp already passed is taken as arriving now.
  return std::max(next->stamp, s.now);
}

void Machine::handle_refresh() {
  State& s = *s_;
  take_stop_request();
  if (s.silent) {
    ++s.next_refresh;
    return;
  }
  state_point();
  ++s.next_refresh;
  const Display shown = display();
  for (MachineObserver* observer : s.observers) observer->on_refresh(s.now, shown);
  s.host->on_refresh(s.now, shown);
  s.host->refresh(*this, s.now);
}

void Machine::deliver_key() {
  State& s = *s_;
  const StampedByte delivered = s.keyboard.deliver();
  s.report([&](MachineObserver& o) { o.on_irq(delivered.stamp, delivered.byte); });
  const InterruptHandler handler = s.vectors[kKeyboardVector];
  if (handler == nullptr) fail("keyboard interrupt with no handler in vector 9");
  // The interrupt clears the flag; IRET restores the flags as they were.
  const bool flag_before = s.interrupt_flag;
  s.interrupt_flag = false;
  {
    const MachineScope scope(*this);
    handler();
  }
  s.interrupt_flag = flag_before;
}

// Handles every event before limit in time order and leaves the clock there. Each event may
// queue bytes (a host's refresh) or unblock them (a handler's acknowledge), so the next event
// is chosen afresh after every one.
void Machine::handle_events_before(Ticks limit) {
  State& s = *s_;
  while (true) {
    const Ticks refresh = refresh_time(s.next_refresh);
    const Ticks key = deliverable_key_time();
    if (refresh < limit && refresh <= key) {
      s.now = refresh;
      handle_refresh();
    } else if (key < limit) {
      s.now = key;
      deliver_key();
    } else {
      break;
    }
  }
  s.now = limit;
}

void Machine::advance(Ticks dt) {
  State& s = *s_;
  const Ticks end = s.now + dt;
  const bool reaches_until = s.until && end >= *s.until;
  const Ticks limit = reaches_until ? std::max(*s.until, s.now) : end;
  // A replay goes live at its time: what comes before it is handled unseen, what falls on it
  // or later is seen, as in the run the save was taken from.
  if (s.silent && limit >= s.live_at) {
    handle_events_before(s.live_at);
    s.silent = false;
  }
  handle_events_before(limit);
  if (reaches_until) throw MachineStop(ExitStatus::kUntilReached);
}

void Machine::advance_through_refresh() {
  State& s = *s_;
  advance(refresh_time(s.next_refresh) - s.now);
  if (refresh_time(s.next_refresh) == s.now) handle_refresh();
}

void Machine::wait_ms(uint16_t ms) {
  s_->report([&](MachineObserver& o) { o.on_wait(s_->now, ms); });
  advance(Ticks{ms} * kTicksPerMs);
}

void Machine::wait_key() {
  State& s = *s_;
  while (s.bios_keys.empty()) {
    take_stop_request();
    const std::optional<StampedByte> next = s.keyboard.next();
    if (!next) {
      // A replay has every key of its movie queued: a wait with none lasts on unseen.
      if (s.silent) {
        advance_through_refresh();
      } else {
        s.host->idle(*this);
      }
      continue;
    }
    if (!s.interrupt_flag || s.keyboard.in_service()) {
      fail(fmt::format("waiting for a key with keyboard interrupts {}: no key can arrive",
                       s.interrupt_flag ? "unacknowledged" : "disabled"));
    }
    if (next->stamp > s.now) advance(next->stamp - s.now);
    // A refresh at the byte's own time comes first.
    if (refresh_time(s.next_refresh) == s.now) handle_refresh();
    if (deliverable_key_time() != kNoDeliverableKey) deliver_key();
  }
  s.bios_keys.pop();
  s.report([&](MachineObserver& o) { o.on_key(s.now); });
}

}  // namespace vpc
