// Keys and pad to PC keys: every source held is merged into the keys wanted, and only the
// differences from what the machine holds are sent, so a key that the keyboard and the pad both
// hold is pressed once and released once.
#include "core_input.h"

#include <algorithm>

#include "keys/pc_keys.h"
#include "machine/value_bytes.h"

namespace vpc {
namespace {

bool holds(const std::vector<PcKey>& keys, PcKey key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

void CoreInput::key_event(uint16_t usage, bool down) {
  events_.push_back({usage, down});
}

// The order matters: stick directions are settled first, so that every reconcile below sees the
// same pad, then come the key events, then the repeats. A stick that reports no change keeps its
// last direction, which is why the directions are members.
void CoreInput::send(Machine& machine, const PadState& pad) {
  if (const std::optional<int> x = stick_x_.move(pad.stick_x)) stick_x_direction_ = *x;
  if (const std::optional<int> y = stick_y_.move(pad.stick_y)) stick_y_direction_ = *y;
  uint32_t inputs = pad.inputs;
  if (stick_x_direction_ < 0) inputs |= pad_bit(PadInput::stick_left);
  if (stick_x_direction_ > 0) inputs |= pad_bit(PadInput::stick_right);
  if (stick_y_direction_ < 0) inputs |= pad_bit(PadInput::stick_up);
  if (stick_y_direction_ > 0) inputs |= pad_bit(PadInput::stick_down);
  // Reconciling inside the loop, not once after it, is what lets a short tap through: down and up
  // in one refresh give a press and a release, where the net result alone would show no change.
  for (const KeyEvent& event : events_) {
    const auto held = std::find(keyboard_held_.begin(), keyboard_held_.end(), event.usage);
    if (event.down && held == keyboard_held_.end()) keyboard_held_.push_back(event.usage);
    if (!event.down && held != keyboard_held_.end()) keyboard_held_.erase(held);
    // The shortcut in reconcile compares only the pad's inputs, so a change of the keyboard has to
    // clear it.
    settled_for_.reset();
    reconcile(machine, inputs);
  }
  events_.clear();
  // This catches a pad that changed without any key event; after the loop above it returns at
  // once.
  reconcile(machine, inputs);
  while (const std::optional<PcKey> key = typematic_.take_due(machine.now())) {
    for (uint8_t byte : key_bytes(*key, true)) machine.queue_key(machine.now(), byte);
  }
}

// Releases go out before presses. A key wanted by both keyboard and pad is listed once, so letting
// go of one source sends nothing while the other still holds it.
void CoreInput::reconcile(Machine& machine, uint32_t pad_inputs) {
  // An empty settled_for_ equals no value, not even 0, so after a reset the full comparison runs
  // even with an idle pad.
  if (settled_for_ == pad_inputs) return;
  std::vector<PcKey> wanted;
  const auto want = [&wanted](PcKey key) {
    if (!holds(wanted, key)) wanted.push_back(key);
  };
  for (uint16_t usage : keyboard_held_) {
    if (const KeyEntry* entry = key_by_usage(usage)) want(entry->key);
  }
  for (size_t i = 0; i < kPadInputs; ++i) {
    const auto input = static_cast<PadInput>(i);
    if ((pad_inputs & pad_bit(input)) == 0) continue;
    if (const std::optional<PcKey> key = map_.key(input)) want(*key);
  }
  // send_change erases from at_machine_, so the loop walks a copy.
  const std::vector<PcKey> before = at_machine_;
  for (PcKey key : before) {
    if (!holds(wanted, key)) send_change(machine, key, false);
  }
  for (PcKey key : wanted) {
    if (!holds(at_machine_, key)) send_change(machine, key, true);
  }
  settled_for_ = pad_inputs;
}

void CoreInput::send_change(Machine& machine, PcKey key, bool down) {
  for (uint8_t byte : key_bytes(key, down)) machine.queue_key(machine.now(), byte);
  if (down) {
    at_machine_.push_back(key);
    typematic_.press(key, machine.now());
  } else {
    std::erase(at_machine_, key);
    typematic_.release(key);
  }
}

// The keyboard's held keys and the stick directions stay, so the next send finds them wanted but
// not at the machine and presses them.
void CoreInput::forget_machine() {
  at_machine_.clear();
  typematic_ = TypematicRepeat();
  settled_for_.reset();
}

void CoreInput::save(std::vector<uint8_t>& out) const {
  put_value(out, static_cast<uint32_t>(at_machine_.size()));
  for (PcKey key : at_machine_) {
    put_value(out, key.code);
    put_value(out, static_cast<uint8_t>(key.extended ? 1 : 0));
  }
  put_value(out, typematic_);
  put_value(out, stick_x_);
  put_value(out, stick_y_);
  put_value(out, static_cast<int8_t>(stick_x_direction_));
  put_value(out, static_cast<int8_t>(stick_y_direction_));
}

bool CoreInput::restore(std::span<const uint8_t> in) {
  uint32_t count = 0;
  // Each key takes two bytes, so a count of 5 needs at least 10 more; checked here, the reads in
  // the loop cannot run short.
  if (!get_value(in, count) || count > in.size() / 2) return false;
  std::vector<PcKey> keys;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t code = 0, extended = 0;
    get_value(in, code);
    get_value(in, extended);
    if (code >= kScanBreakBit || extended > 1) return false;
    keys.push_back({code, extended == 1});
  }
  // Everything is read into locals first, so a false return leaves the object as it was.
  TypematicRepeat typematic;
  StickAxis x, y;
  int8_t x_direction = 0, y_direction = 0;
  if (!get_value(in, typematic) || !get_value(in, x) || !get_value(in, y) ||
      !get_value(in, x_direction) || !get_value(in, y_direction) || !in.empty()) {
    return false;
  }
  at_machine_ = std::move(keys);
  settled_for_.reset();
  typematic_ = typematic;
  stick_x_ = x;
  stick_y_ = y;
  stick_x_direction_ = x_direction;
  stick_y_direction_ = y_direction;
  return true;
}

}  // namespace vpc
