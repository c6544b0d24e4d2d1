// The PC keys the player holds, from every source at once (the keys of the keyboard, the
// gamepad's inputs), merged so that the machine sees one press and one release per PC key
// however many sources hold it; and the gate of the pause: while paused nothing new reaches
// the machine, and a key held when the pause began and let go during it is released when
// play resumes.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "keys/pc_keys.h"

namespace vpc {

// Who holds a key: a keyboard key by its USB usage, a gamepad input, or a button of a touch
// screen's pad (by the usage of the key it plays).
struct KeySource {
  enum class Kind : uint8_t { keyboard, gamepad, touch } kind;
  uint16_t id;
  bool operator==(const KeySource&) const = default;
};

struct KeyChange {
  PcKey key;
  bool down;
  bool operator==(const KeyChange&) const = default;
};

class PlayerKeys {
 public:
  // A source goes down with the PC key it sends; a press of a PC key no one held yet is a
  // change. A source already down (the host's own repeat) changes nothing.
  std::optional<KeyChange> press(KeySource source, PcKey key);
  // The source comes up; the release of the PC key's last holder is a change.
  std::optional<KeyChange> release(KeySource source);

  bool paused() const { return paused_; }
  // The PC keys the machine has been told are down, each once.
  std::vector<PcKey> at_machine() const;
  void pause();
  // The releases held back by the pause, in the order the keys were let go.
  std::vector<KeyChange> resume();

 private:
  struct Hold {
    KeySource source;
    PcKey key;
    bool reaches_machine;  // false for a press made during a pause
  };
  bool held_by_machine(PcKey key) const;

  std::vector<Hold> holds_;
  std::vector<PcKey> released_in_pause_;
  bool paused_ = false;
};

}  // namespace vpc
