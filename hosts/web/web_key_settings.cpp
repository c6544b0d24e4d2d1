// The Keys panel's entries, rebuilt into the maps after every change.
#include "web_key_settings.h"

#include <algorithm>
#include <string>

#include "machine/ascii_case.h"
#include "web_key_rules.h"

namespace vpc {
namespace {

void add_name(std::string& list, std::string_view name) {
  if (!list.empty()) list += ", ";
  list += name;
}

}  // namespace

PageKeySettings::PageKeySettings(std::string_view stored, std::vector<std::string>& faults) {
  for (const KeySettingLine& line : read_key_setting_lines(stored, faults)) {
    if (const std::optional<std::string> fault = set(line.name, line.value)) {
      faults.push_back(line.name + " = " + line.value + ": " + *fault);
    }
  }
  rebuild();
}

std::optional<std::string> PageKeySettings::set(std::string_view name, std::string_view value) {
  KeyMap keys;
  HostKeys host_keys;
  if (std::optional<std::string> fault = apply_key_setting(name, value, keys, host_keys)) {
    return fault;
  }
  drop(name);
  lines_.push_back({std::string(name), std::string(value)});
  rebuild();
  return std::nullopt;
}

void PageKeySettings::forget(std::string_view name) {
  drop(name);
  rebuild();
}

void PageKeySettings::drop(std::string_view name) {
  const std::optional<std::string> target = key_setting_target(name);
  if (!target) return;
  std::erase_if(
      lines_, [&](const KeySettingLine& line) { return key_setting_target(line.name) == target; });
}

void PageKeySettings::reset() {
  lines_.clear();
  rebuild();
}

std::string PageKeySettings::text() const {
  std::string text;
  for (const KeySettingLine& line : lines_) text += line.name + " = " + line.value + "\n";
  return text;
}

void PageKeySettings::rebuild() {
  keys_ = KeyMap();
  host_keys_ = HostKeys();
  for (const KeySettingLine& line : lines_) {
    apply_key_setting(line.name, line.value, keys_, host_keys_);
  }
  limit_to_page(host_keys_);
}

std::string PageKeySettings::keys_of(std::string_view name) const {
  std::string list;
  if (const std::optional<HostAction> action = host_action_by_name(name)) {
    // The page hears only the keys of the key table (no Pause, no media keys).
    for (const HostKey& key : host_keys_.keys(*action)) {
      const KeyEntry* entry = key_by_usage(key.usage);
      if (entry != nullptr && !keys_.remapped(key.usage)) {
        add_name(list, (key.alt ? "Alt+" : "") + std::string(entry->web_code));
      }
    }
    return list;
  }
  const KeyEntry* own = key_by_setting_name(name);
  if (own == nullptr) return list;
  // The game reads scan codes: a key with the same code after an E0 prefix (the right Alt, the
  // arrows beside the keypad's 4 and 6) does the same.
  for (const KeyEntry& entry : pc_keys()) {
    const PcKey* sent = keys_.pc_key(entry.usage);
    if (sent != nullptr && sent->code == own->key.code &&
        host_action(host_keys_, keys_, entry.usage, false) == HostAction::none) {
      add_name(list, entry.web_code);
    }
  }
  return list;
}

}  // namespace vpc
