// The player's settings file, $XDG_CONFIG_HOME/palette-knight/settings.ini (default
// ~/.config/palette-knight/settings.ini): INI text a person edits by hand, read with inih.
// With no file, or nothing set, everything is as the original game was. A faulty line (an
// unknown name, a value out of range, a line that is no setting) is ignored, keeping that
// setting's default, and gives one warning naming the file and the line; the game always starts.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/gamepad_map.h"
#include "player/host_keys.h"
#include "player/key_map.h"
#include "player/look.h"
#include "player/xdg_dirs.h"

namespace vpc {

struct PlayerSettings {
  // [window]
  // Window size as a multiple of 320x240 (320x200 without aspect), 1 to 16; 0: the largest that
  // fits the desktop.
  int scale = 0;
  bool fullscreen = false;
  bool aspect = true;
  std::string renderer;  // an SDL render driver ("opengl", "software"...); empty: SDL's choice
  bool pause_on_focus_loss = true;
  Look look = Look::sharp;
  bool keys_hint = true;  // the window's keys in a line at the start; cleared once shown
  // [sound]
  int volume = 100;  // percent of the original level, 0 to 100
  bool mute = false;
  // [states]
  int rewind_seconds = 60;          // the rewind history's length; 0: no rewind
  int clip_seconds = 30;            // how much of the play just past a clip holds
  std::string clip_format = "mp4";  // its file's kind: mp4, webm, gif or mkv
  // [screenshots]
  std::string screenshot_folder;        // empty: the pictures folder (see screenshot_files.h)
  bool screenshot_window_size = false;  // also write a copy at the window's size
  // [keys] and [gamepad]
  KeyMap keys;
  HostKeys host_keys;
  GamepadMap gamepad;
};

inline constexpr int kMaxScale = 16;
inline constexpr int kMaxRewindSeconds = 600;
inline constexpr int kMaxClipSeconds = 600;

// The faulty lines a file's warnings name one by one; past them, one warning counts the rest.
inline constexpr size_t kMaxNamedFaultyLines = 20;

struct SettingsRead {
  PlayerSettings settings;
  std::vector<std::string> warnings;  // "<file>:<line>: <fault>; ..." for each faulty line
  // False for a file changes are never written into: one that is not settings, not a regular
  // file (a FIFO, a device: a link to /dev/null is the player's "never save"), or too large.
  bool write_back = true;
};

std::optional<std::filesystem::path> settings_path(const Environment& env);

// The settings in this text; `file` names it in the warnings. Text that is no settings file
// (anything but comments before the first section, a NUL byte, none of the game's sections)
// gives the defaults and one warning.
SettingsRead parse_settings(std::string_view text, const std::string& file);
// A missing file, or the null device, gives the defaults and no warning; one that cannot be
// read (not a regular file, larger than 1 MiB) the defaults and one warning. Only a regular
// file is ever opened, so a FIFO cannot block the start.
SettingsRead read_settings_file(const std::filesystem::path& path);

// What the command line said; each option given replaces the file's setting.
struct CommandLineSettings {
  std::optional<int> scale;
  std::optional<bool> fullscreen;
  std::optional<bool> aspect;
  std::optional<std::string> renderer;
  std::optional<int> volume;
  std::optional<bool> mute;
};
void apply_command_line(PlayerSettings& settings, const CommandLineSettings& command_line);

}  // namespace vpc
