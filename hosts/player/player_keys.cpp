// Holders of each PC key, and the pause's gate over them.
#include "player/player_keys.h"

#include <algorithm>

namespace vpc {

bool PlayerKeys::held_by_machine(PcKey key) const {
  return std::any_of(holds_.begin(), holds_.end(),
                     [key](const Hold& hold) { return hold.reaches_machine && hold.key == key; });
}

std::vector<PcKey> PlayerKeys::at_machine() const {
  std::vector<PcKey> keys;
  for (const Hold& hold : holds_) {
    if (hold.reaches_machine && std::find(keys.begin(), keys.end(), hold.key) == keys.end())
      keys.push_back(hold.key);
  }
  return keys;
}

std::optional<KeyChange> PlayerKeys::press(KeySource source, PcKey key) {
  const auto held = std::find_if(holds_.begin(), holds_.end(),
                                 [source](const Hold& hold) { return hold.source == source; });
  if (held != holds_.end()) return std::nullopt;
  // A key let go during this pause and pressed again stays the machine's: its release is no
  // longer due, and the new press needs no make code.
  const auto pending = std::find(released_in_pause_.begin(), released_in_pause_.end(), key);
  if (paused_ && pending != released_in_pause_.end()) {
    released_in_pause_.erase(pending);
    holds_.push_back({source, key, true});
    return std::nullopt;
  }
  if (paused_) {
    holds_.push_back({source, key, false});
    return std::nullopt;
  }
  const bool fresh = !held_by_machine(key);
  holds_.push_back({source, key, true});
  if (!fresh) return std::nullopt;
  return KeyChange{key, true};
}

std::optional<KeyChange> PlayerKeys::release(KeySource source) {
  const auto held = std::find_if(holds_.begin(), holds_.end(),
                                 [source](const Hold& hold) { return hold.source == source; });
  if (held == holds_.end()) return std::nullopt;
  const Hold hold = *held;
  holds_.erase(held);
  if (!hold.reaches_machine || held_by_machine(hold.key)) return std::nullopt;
  if (paused_) {
    released_in_pause_.push_back(hold.key);
    return std::nullopt;
  }
  return KeyChange{hold.key, false};
}

void PlayerKeys::pause() {
  paused_ = true;
}

std::vector<KeyChange> PlayerKeys::resume() {
  paused_ = false;
  std::vector<KeyChange> changes;
  for (const PcKey key : released_in_pause_) changes.push_back({key, false});
  released_in_pause_.clear();
  return changes;
}

}  // namespace vpc
