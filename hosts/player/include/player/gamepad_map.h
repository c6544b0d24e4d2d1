// The gamepad as PC keys: each button, and each direction of the left stick, may send one PC
// key, so gamepad play reaches the machine, and a recording, as ordinary keyboard bytes. By
// default the D-pad and the stick walk (Left and Right), A jumps (Alt), B attacks (Space),
// Start is Enter (for the title's key wait) and Back is Esc.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "keys/pc_keys.h"

namespace vpc {

// The buttons in the order of SDL's game controller buttons, then the stick's directions.
enum class PadInput : uint8_t {
  a,
  b,
  x,
  y,
  back,
  guide,
  start,
  left_stick,
  right_stick,
  left_shoulder,
  right_shoulder,
  dpad_up,
  dpad_down,
  dpad_left,
  dpad_right,
  stick_left,
  stick_right,
  stick_up,
  stick_down,
};
inline constexpr size_t kPadInputs = 19;

// The name a settings file gives an input (SDL's button names: "a", "start", "dpleft"...;
// "stickleft" and so on for the stick), and back.
std::string_view pad_input_name(PadInput input);
std::optional<PadInput> pad_input_by_name(std::string_view name);

class GamepadMap {
 public:
  GamepadMap();                                        // the defaults above
  void set(PadInput input, std::optional<PcKey> key);  // nothing: the input sends no key
  std::optional<PcKey> key(PadInput input) const;

 private:
  std::array<std::optional<PcKey>, kPadInputs> keys_{};
};

// One axis of the stick as a direction: -1, 0 or +1. It leans a way past half its travel and
// comes back to the middle below a third, so a stick resting near the edge does not flicker.
class StickAxis {
 public:
  static constexpr int kPressAt = 16384;
  static constexpr int kReleaseBelow = 10923;
  // The new direction when this position changes it.
  std::optional<int> move(int position);

 private:
  int direction_ = 0;
};

}  // namespace vpc
