// Settings names of keys, and the remapping table (a few entries, searched in order).
#include "player/key_map.h"

#include <algorithm>

#include "machine/ascii_case.h"

namespace vpc {

const KeyEntry* key_by_setting_name(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const KeyEntry& entry : pc_keys()) {
    if (same_ignoring_case(entry.script_name, name) || same_ignoring_case(entry.web_code, name))
      return &entry;
  }
  return nullptr;
}

void KeyMap::set(uint16_t usage, PcKey to) {
  for (auto& entry : entries_) {
    if (entry.first == usage) {
      entry.second = to;
      return;
    }
  }
  entries_.emplace_back(usage, to);
}

bool KeyMap::remapped(uint16_t usage) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [usage](const auto& entry) { return entry.first == usage; });
}

const PcKey* KeyMap::pc_key(uint16_t usage) const {
  for (const auto& entry : entries_) {
    if (entry.first == usage) return &entry.second;
  }
  const KeyEntry* own = key_by_usage(usage);
  return own == nullptr ? nullptr : &own->key;
}

}  // namespace vpc
