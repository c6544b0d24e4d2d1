// Writing settings changed in play (volume, mute, full screen) back into the settings file,
// keeping every other line as the player wrote it: comments, blank lines, unknown lines and the
// order. A setting already in the file gets its new value in place (an inline comment after it
// stays); a new one goes at the end of its section, or in a new section at the end.
#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

struct SettingValue {
  std::string section;
  std::string name;
  std::string value;
};

// The text with each value set, read the way inih reads it (sections and names in any case).
std::string with_settings(std::string_view text, std::span<const SettingValue> values);

// Writes a temporary file beside the real one (a symbolic link is followed), then renames it
// over it, so a reader sees the old file or the new, never a part; the file's permissions
// stay. A file without write permission is never replaced. Makes the folder if needed. Throws
// std::runtime_error naming the file.
void replace_file_atomically(const std::filesystem::path& path, std::string_view text);

// Reads the file (none: empty), sets the values and replaces it atomically.
void save_settings(const std::filesystem::path& path, std::span<const SettingValue> values);

}  // namespace vpc
