// The entries of the settings' [keys], read the same way wherever they are kept (the window's
// settings file, the page's storage): "ACTION = KEY, KEY..." gives a host action these keys
// ("none": no key), "KEY = KEY" has a physical key send another PC key.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/host_keys.h"
#include "player/key_map.h"

namespace vpc {

// Applies one entry (name and value as the settings file gives them, in any case) to the maps;
// the fault ("unknown key 'jump'") leaves both as they were.
std::optional<std::string> apply_key_setting(std::string_view name, std::string_view value,
                                             KeyMap& keys, HostKeys& host_keys);

// The host action an entry of this name binds, or the physical key it remaps, each named as
// the entry's target: two entries of the same target are one setting, the later winning.
// nullopt for a name that is neither.
std::optional<std::string> key_setting_target(std::string_view name);

struct KeySettingLine {
  std::string name;
  std::string value;
};

// The lines of a [keys] section without its heading, as a settings file has them (comments,
// blank lines and inih's rules for a line); a line that is no "name = value" is a fault
// "line N: ...".
std::vector<KeySettingLine> read_key_setting_lines(std::string_view text,
                                                   std::vector<std::string>& faults);

}  // namespace vpc
