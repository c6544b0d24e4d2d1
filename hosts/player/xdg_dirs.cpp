// XDG folders from the environment, with the defaults the base directory rules give.
#include "player/xdg_dirs.h"

#include <cstdlib>
#include <fstream>

namespace vpc {
namespace {

// Gives the variable only when it holds an absolute path, so callers can treat unset and relative
// alike and move on to their fallback.
std::optional<std::filesystem::path> absolute_variable(const Environment& env, const char* name) {
  const std::optional<std::string> value = env(name);
  // A relative value is to be ignored, as the rules say.
  if (!value || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

// Tries the named variable first, then the fallback under HOME. With neither absolute the result
// is empty, and callers must cope with having no folder.
std::optional<std::filesystem::path> home_relative(const Environment& env, const char* name,
                                                   const char* fallback) {
  if (auto path = absolute_variable(env, name)) return path;
  if (auto home = absolute_variable(env, "HOME")) return *home / fallback;
  return std::nullopt;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted absolute path or one
// starting with $HOME/.
std::optional<std::filesystem::path> pictures_from_user_dirs(const std::filesystem::path& file,
                                                             const Environment& env) {
  std::ifstream in(file);
  std::string line;
  // The last usable line wins, and a later unusable one leaves it standing. A file that cannot be
  // opened yields no lines, hence nullopt.
  std::optional<std::filesystem::path> found;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(in, line)) {
    // The size test keeps the opening quote from passing as the closing one: a line that is just
    // the key would otherwise make the length below wrap around.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      const auto home = absolute_variable(env, "HOME");
      if (!home) continue;
      // "$HOME/Pictures" leaves "/Pictures"; its slash is dropped before joining, since appending
      // an absolute path would replace the home folder. "$HOMEX" leaves "X" and is ignored.
      const std::string rest = value.substr(5);
      if (rest.empty())
        found = *home;
      else if (rest.front() == '/')
        found = *home / rest.substr(1);
    } else if (!value.empty() && value.front() == '/') {
      found = std::filesystem::path(value);
    }
  }
  return found;
}

}  // namespace

Environment process_environment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // Empty counts as unset, which absolute_variable relies on when it reads the first character.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
}

std::optional<std::filesystem::path> config_home(const Environment& env) {
  return home_relative(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> data_home(const Environment& env) {
  return home_relative(env, "XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> pictures_dir(const Environment& env) {
  if (auto path = absolute_variable(env, "XDG_PICTURES_DIR")) return path;
  const auto config = config_home(env);
  if (!config) return std::nullopt;
  return pictures_from_user_dirs(*config / "user-dirs.dirs", env);
}

std::filesystem::path expand_home(const std::string& path, const Environment& env) {
  // Only the player's own home is expanded: "~name/x" comes back unchanged, as does "~/x" without
  // an absolute HOME.
  if (path == "~" || path.rfind("~/", 0) == 0) {
    if (auto home = absolute_variable(env, "HOME")) {
      return path.size() <= 2 ? *home : *home / path.substr(2);
    }
  }
  return path;
}

}  // namespace vpc
