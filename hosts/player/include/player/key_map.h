// Remapped keys: a physical key of the player's keyboard sends the bytes of another PC key, so
// the machine, and so a recording, sees only the PC key. Keys are named in the settings by
// their keyboard-script name ("alt", "left") or their browser key code ("KeyZ", "ShiftLeft"),
// in any case.
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/pc_keys.h"

namespace vpc {

// The table entry a settings file means by this name, or nullptr.
const KeyEntry* key_by_setting_name(std::string_view name);

class KeyMap {
 public:
  // From now on the physical key `usage` sends `to`; a later setting for the same key wins.
  void set(uint16_t usage, PcKey to);
  bool remapped(uint16_t usage) const;
  // The PC key the physical key sends: its remapping, else its own; nullptr for a key the
  // PC keyboard does not have.
  const PcKey* pc_key(uint16_t usage) const;

 private:
  std::vector<std::pair<uint16_t, PcKey>> entries_;
};

}  // namespace vpc
