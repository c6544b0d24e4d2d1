// Gamepad input names, the default map and the stick's hysteresis.
#include "player/gamepad_map.h"

#include <cctype>

namespace vpc {
namespace {

// Gives gamepad inputs their setting names and PC keys, and turns a stick's position into a
// direction. The names and GamepadMap's keys are both indexed by PadInput's number, so the order
// here must follow the enum: pad_input_by_name() casts an index straight back to an input.
constexpr std::array<std::string_view, kPadInputs> kNames = {"a",
                                                             "b",
                                                             "x",
                                                             "y",
                                                             "back",
                                                             "guide",
                                                             "start",
                                                             "leftstick",
                                                             "rightstick",
                                                             "leftshoulder",
                                                             "rightshoulder",
                                                             "dpup",
                                                             "dpdown",
                                                             "dpleft",
                                                             "dpright",
                                                             "stickleft",
                                                             "stickright",
                                                             "stickup",
                                                             "stickdown"};

// The game's control of that keyboard-script name, from the one key table.
PcKey named(std::string_view name) {
  // The lookup's result is used unchecked, so name must be one the key table has.
  return key_by_script_name(name)->key;
}

size_t index(PadInput input) {
  return static_cast<size_t>(input);
}

}  // namespace

std::string_view pad_input_name(PadInput input) {
  return kNames[index(input)];
}

std::optional<PadInput> pad_input_by_name(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    const std::string_view known = kNames[i];
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t c = 0; c < known.size(); ++c) {
      // Only the given name is lowered, so kNames must stay in lower case: "DpUp" finds "dpup".
      // The cast keeps tolower defined for bytes above 127.
      same = same && std::tolower(static_cast<unsigned char>(name[c])) == known[c];
    }
    if (same) return static_cast<PadInput>(i);
  }
  return std::nullopt;
}

GamepadMap::GamepadMap() {
  set(PadInput::dpad_left, named("left"));
  set(PadInput::dpad_right, named("right"));
  set(PadInput::stick_left, named("left"));
  set(PadInput::stick_right, named("right"));
  set(PadInput::a, named("alt"));
  set(PadInput::b, named("space"));
  set(PadInput::start, named("enter"));
  set(PadInput::back, named("esc"));
}

void GamepadMap::set(PadInput input, std::optional<PcKey> key) {
  keys_[index(input)] = key;
}

std::optional<PcKey> GamepadMap::key(PadInput input) const {
  return keys_[index(input)];
}

// Gives a direction only when it changes, so a stick held over reports once; 0 means it came back
// to the centre. Between the two thresholds the last direction stands, which keeps a stick
// trembling near one of them from pressing and releasing over and over.
std::optional<int> StickAxis::move(int position) {
  int direction = direction_;
  if (position >= kPressAt) {
    direction = 1;
  } else if (position <= -kPressAt) {
    direction = -1;
  } else if (position < kReleaseBelow && position > -kReleaseBelow) {
    direction = 0;
  }
  // A stick thrown from one side to the other in one move goes from 1 to -1 with no 0 between, so
  // the caller must release the old direction's key on any change.
  if (direction == direction_) return std::nullopt;
  direction_ = direction;
  return direction;
}

}  // namespace vpc
