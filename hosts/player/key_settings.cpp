// The [keys] entries: host bindings by action name, remappings by key name.
#include "player/key_settings.h"

#include <cctype>

#include "ini_line.h"
#include "machine/ascii_case.h"

namespace vpc {
namespace {

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string unknown_key(std::string_view name) {
  return "unknown key '" + std::string(name) + "'";
}

// ACTION = KEY, KEY...: the host's keys for one of its actions, or none.
std::optional<std::string> bind_host_keys(HostAction action, std::string_view value,
                                          HostKeys& host_keys) {
  std::vector<HostKey> keys;
  if (!same_ignoring_case(value, "none")) {
    for (size_t start = 0;;) {
      const size_t comma = value.find(',', start);
      const std::string_view name = trimmed(value.substr(start, comma - start));
      const std::optional<HostKey> key = host_key_by_name(name);
      if (!key) return unknown_key(name);
      keys.push_back(*key);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
  }
  host_keys.bind(action, keys);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> apply_key_setting(std::string_view name, std::string_view value,
                                             KeyMap& keys, HostKeys& host_keys) {
  if (const std::optional<HostAction> action = host_action_by_name(name)) {
    return bind_host_keys(*action, value, host_keys);
  }
  const KeyEntry* from = key_by_setting_name(name);
  if (from == nullptr) return unknown_key(name);
  const KeyEntry* to = key_by_setting_name(value);
  if (to == nullptr) return unknown_key(value);
  keys.set(from->usage, to->key);
  return std::nullopt;
}

std::optional<std::string> key_setting_target(std::string_view name) {
  if (const std::optional<HostAction> action = host_action_by_name(name)) {
    return std::string(host_action_name(*action));
  }
  if (const KeyEntry* from = key_by_setting_name(name)) return std::string(from->web_code);
  return std::nullopt;
}

std::vector<KeySettingLine> read_key_setting_lines(std::string_view text,
                                                   std::vector<std::string>& faults) {
  std::vector<KeySettingLine> lines;
  int number = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    const IniLine line = classify_ini_line(text.substr(start, stop - start), number == 0);
    ++number;
    start = stop + 1;
    if (line.kind == IniLine::Kind::setting) {
      lines.push_back({std::string(line.name), std::string(line.value)});
    } else if (line.kind != IniLine::Kind::blank) {
      faults.push_back("line " + std::to_string(number) + ": not a key setting (name = value)");
    }
  }
  return lines;
}

}  // namespace vpc
