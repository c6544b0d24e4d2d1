// What the page hands the host between two of its turns, in order: keyboard keys (by USB
// usage, as the window's keys are), the touch pad's buttons, gamepad buttons and stick axes,
// the page's own buttons for host keys, and the focus coming and going. Repeats and releases of
// keys not held are dropped (the keyboard's typematic repeat is emulated instead of the
// browser's), and the keys held when the focus goes are let go, since their releases will
// never come.
#pragma once
#include <cstdint>
#include <vector>

namespace vpc {

struct PageInput {
  enum class Kind : uint8_t { key, touch, pad_button, pad_axis, action, focus };
  Kind kind;
  // key: its usage; touch: the usage of the key the button plays; pad_button: the PadInput;
  // pad_axis: 0 across, 1 up and down; action: the HostAction; focus: nothing.
  uint16_t id;
  // key, touch, pad_button: 1 down, 0 up; pad_axis: the position, -32768 to 32767; action: 1
  // asked for (a click, or a button held down), 0 a held button let go (the rewind's); focus: 1
  // gained, 0 lost.
  int value;
  uint8_t pad = 0;   // which gamepad
  bool alt = false;  // key: an Alt key was held
  bool operator==(const PageInput&) const = default;
};

class PageInbox {
 public:
  void key(uint16_t usage, bool down, bool alt);
  void touch(uint16_t usage, bool down);
  void pad_button(uint8_t pad, uint16_t input, bool down);
  void pad_axis(uint8_t pad, uint16_t axis, int position);
  void action(uint16_t host_action, bool down);
  // The page lost the focus (or was hidden) or has it back; a loss first lets every key go.
  void focus(bool gained);

  bool empty() const { return inputs_.empty(); }
  // The inputs since the last call, oldest first.
  std::vector<PageInput> take();

 private:
  std::vector<uint16_t> held_;
  std::vector<PageInput> inputs_;
};

}  // namespace vpc
