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

enum class SaveResult {
  written,
  unchanged,    // the file had these values already
  never_saved,  // the settings file is the null device: the player's "never save"
};

// Sets the values in the file (none: a new one, its folder made as needed), reading it afresh
// under its exclusive lock, so that two windows saving at once both keep their change. Only a
// regular file that reads as settings is written, through its own inode: its owner, mode and
// hard links stay, and a link is followed to it. Throws std::runtime_error naming the file and
// why it was not written: not a regular file, no write permission, not a settings file, too
// large, or a failed write.
SaveResult save_settings(const std::filesystem::path& path, std::span<const SettingValue> values);

}  // namespace vpc
