// The player's folders as the XDG base directory rules name them: settings under
// $XDG_CONFIG_HOME (default ~/.config), data under $XDG_DATA_HOME (default ~/.local/share), and
// the pictures folder from $XDG_PICTURES_DIR or the user-dirs.dirs file.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vpc {

// Reads one environment variable; nothing when it is unset or empty.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment process_environment();

// Nothing when neither the variable nor HOME gives an absolute folder.
std::optional<std::filesystem::path> config_home(const Environment& env);
std::optional<std::filesystem::path> data_home(const Environment& env);
// $XDG_PICTURES_DIR, else its line in $XDG_CONFIG_HOME/user-dirs.dirs
// (XDG_PICTURES_DIR="$HOME/Pictures"); nothing when neither names one.
std::optional<std::filesystem::path> pictures_dir(const Environment& env);

// "~" or "~/..." at the front becomes HOME; anything else is returned as it is.
std::filesystem::path expand_home(const std::string& path, const Environment& env);

}  // namespace vpc
