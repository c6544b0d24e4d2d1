// The player's inputs as PC keys for the core: the front-end's keyboard (by USB usage) and the
// RetroPad (through the window's gamepad map) merged into one set of keys held, of which the
// machine is told each press and release once, stamped with the refresh's time; and the
// keyboard's own repeat. What the machine has been told goes into a state with the machine, so
// that after a load the keys held then are brought in line with the keys held now.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keys/typematic.h"
#include "machine/machine.h"
#include "player/gamepad_map.h"

namespace vpc {

// The RetroPad at one refresh: a bit for each PadInput held, and the left stick's position.
struct PadState {
  uint32_t inputs = 0;
  int stick_x = 0;  // -32768 (left) to 32767 (right)
  int stick_y = 0;  // -32768 (up) to 32767 (down)
};

constexpr uint32_t pad_bit(PadInput input) {
  return uint32_t{1} << static_cast<unsigned>(input);
}

class CoreInput {
 public:
  // A keyboard key went down or up; taken at the next refresh, in order, so that a key pressed
  // and let go between two refreshes still reaches the machine.
  void key_event(uint16_t usage, bool down);
  // At a refresh: the keyboard's events, then the pad, then the repeats that fell due, all
  // queued at machine.now().
  void send(Machine& machine, const PadState& pad);

  // The machine was powered on again: it holds no key, and the keys held are pressed anew.
  void forget_machine();

  // What the machine has been told (the keys down, the repeat, the stick's hysteresis), as
  // bytes, and back; false for bytes that are no such state.
  void save(std::vector<uint8_t>& out) const;
  bool restore(std::span<const uint8_t> in);

 private:
  struct KeyEvent {
    uint16_t usage;
    bool down;
  };
  // Tells the machine every difference between the keys wanted now and those it holds.
  void reconcile(Machine& machine, uint32_t pad_inputs);
  void send_change(Machine& machine, PcKey key, bool down);

  GamepadMap map_;
  std::vector<KeyEvent> events_;
  std::vector<uint16_t> keyboard_held_;  // the front-end's keys down, by usage
  std::vector<PcKey> at_machine_;        // the keys the machine holds, in the order pressed
  TypematicRepeat typematic_;
  StickAxis stick_x_;
  StickAxis stick_y_;
  int stick_x_direction_ = 0;
  int stick_y_direction_ = 0;
  // The pad's inputs of the last reconciling, while neither the keyboard's keys nor what the
  // machine holds have changed since: the machine then holds what is wanted.
  std::optional<uint32_t> settled_for_;
};

}  // namespace vpc
