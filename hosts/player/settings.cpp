// Reading the settings file with inih. inih reads the text line by line through our reader,
// which counts the lines, so a fault found in the handler can name its line.
#include "player/settings.h"

#include <fmt/core.h>
#include <ini.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <system_error>
#include <vector>

#include "ini_line.h"
#include "player/key_settings.h"
#include "settings_file.h"

namespace vpc {
namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

struct Fault {
  int line;
  std::string what;
};

struct ParseState {
  std::string_view text;
  size_t position = 0;
  int line = 0;  // the line inih is working on
  PlayerSettings settings;
  std::vector<Fault> faults;
  bool line_faulty = false;      // the line being handled has a fault
  bool in_section = false;       // a [section] line has been read
  bool own_section = false;      // one of them is one of the game's
  std::optional<Fault> outside;  // the first fault before any [section]

  void fault(std::string what) {
    line_faulty = true;
    faults.push_back(Fault{line, std::move(what)});
    if (!in_section && !outside) outside = faults.back();
  }
};

bool is_own_section(std::string_view name) {
  const std::string section = lower(name);
  return section == "window" || section == "sound" || section == "screenshots" ||
         section == "states" || section == "keys" || section == "gamepad";
}

// fgets for the text: one line a call. A line inih would cut, or could not parse, is a fault
// of its own here; a line too long reaches inih empty, so no part of it is taken as a setting.
char* read_line(char* buffer, int size, void* stream) {
  auto& state = *static_cast<ParseState*>(stream);
  if (state.position >= state.text.size() || size < 3) return nullptr;
  const size_t end = state.text.find('\n', state.position);
  const size_t stop = end == std::string_view::npos ? state.text.size() : end + 1;
  std::string_view line = state.text.substr(state.position, stop - state.position);
  state.position = stop;
  ++state.line;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  const size_t room = std::min(kMaxIniLine, static_cast<size_t>(size) - 2);
  IniLine parsed = classify_ini_line(line, state.line == 1);
  if (line.size() > room) parsed.kind = IniLine::Kind::too_long;
  const IniLine::Kind kind = parsed.kind;
  if (kind == IniLine::Kind::section) {
    state.in_section = true;
    state.own_section = state.own_section || is_own_section(parsed.name);
  } else if (kind == IniLine::Kind::too_long) {
    state.fault(fmt::format("line longer than {} characters", room));
    line.remove_suffix(line.size());
  } else if (kind == IniLine::Kind::faulty) {
    state.fault("not a setting (name = value) or a [section]");
  }
  std::memcpy(buffer, line.data(), line.size());
  buffer[line.size()] = '\n';
  buffer[line.size() + 1] = '\0';
  return buffer;
}

std::optional<bool> parse_bool(std::string_view value) {
  const std::string v = lower(value);
  if (v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

std::optional<int> parse_int(std::string_view value, int min, int max) {
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < min || number > max) {
    return std::nullopt;
  }
  return number;
}

bool is_driver_name(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(),
                                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Each setter takes the value and says whether it was good.
bool set_bool(bool& field, std::string_view value) {
  const auto parsed = parse_bool(value);
  if (parsed) field = *parsed;
  return parsed.has_value();
}

bool set_int(int& field, std::string_view value, int min, int max) {
  const auto parsed = parse_int(value, min, max);
  if (parsed) field = *parsed;
  return parsed.has_value();
}

void window_setting(ParseState& state, const std::string& name, std::string_view value) {
  PlayerSettings& s = state.settings;
  bool good = true;
  if (name == "scale") {
    good = set_int(s.scale, value, 1, kMaxScale);
  } else if (name == "fullscreen") {
    good = set_bool(s.fullscreen, value);
  } else if (name == "aspect") {
    good = set_bool(s.aspect, value);
  } else if (name == "keys_hint") {
    good = set_bool(s.keys_hint, value);
  } else if (name == "pause_on_focus_loss") {
    good = set_bool(s.pause_on_focus_loss, value);
  } else if (name == "look") {
    const std::optional<Look> look = look_by_name(lower(value));
    good = look.has_value();
    if (good) s.look = *look;
  } else if (name == "renderer") {
    good = is_driver_name(value);
    if (good) s.renderer = lower(value) == "auto" ? "" : lower(value);
  } else {
    state.fault(fmt::format("unknown setting '{}' in [window]", name));
    return;
  }
  if (!good) state.fault(fmt::format("'{}' is not a value for {}", value, name));
}

void sound_setting(ParseState& state, const std::string& name, std::string_view value) {
  PlayerSettings& s = state.settings;
  bool good = true;
  if (name == "volume") {
    good = set_int(s.volume, value, 0, 100);
  } else if (name == "mute") {
    good = set_bool(s.mute, value);
  } else {
    state.fault(fmt::format("unknown setting '{}' in [sound]", name));
    return;
  }
  if (!good) state.fault(fmt::format("'{}' is not a value for {}", value, name));
}

void states_setting(ParseState& state, const std::string& name, std::string_view value) {
  bool good = true;
  if (name == "rewind_seconds") {
    good = set_int(state.settings.rewind_seconds, value, 0, kMaxRewindSeconds);
  } else if (name == "clip_seconds") {
    good = set_int(state.settings.clip_seconds, value, 1, kMaxClipSeconds);
  } else if (name == "clip_format") {
    const std::string format = lower(value);
    good = format == "mp4" || format == "webm" || format == "gif" || format == "mkv";
    if (good) state.settings.clip_format = format;
  } else {
    state.fault(fmt::format("unknown setting '{}' in [states]", name));
    return;
  }
  if (!good) state.fault(fmt::format("'{}' is not a value for {}", value, name));
}

void screenshot_setting(ParseState& state, const std::string& name, std::string_view value) {
  PlayerSettings& s = state.settings;
  if (name == "folder") {
    s.screenshot_folder = std::string(value);
  } else if (name == "window_size") {
    if (!set_bool(s.screenshot_window_size, value)) {
      state.fault(fmt::format("'{}' is not a value for {}", value, name));
    }
  } else {
    state.fault(fmt::format("unknown setting '{}' in [screenshots]", name));
  }
}

void key_setting(ParseState& state, std::string_view name, std::string_view value) {
  PlayerSettings& s = state.settings;
  if (const std::optional<std::string> fault = apply_key_setting(name, value, s.keys, s.host_keys))
    state.fault(*fault);
}

void gamepad_setting(ParseState& state, std::string_view name, std::string_view value) {
  const std::optional<PadInput> input = pad_input_by_name(name);
  if (!input) return state.fault(fmt::format("unknown gamepad input '{}'", name));
  if (lower(value) == "none") return state.settings.gamepad.set(*input, std::nullopt);
  const KeyEntry* to = key_by_setting_name(value);
  if (to == nullptr) return state.fault(fmt::format("unknown key '{}'", value));
  state.settings.gamepad.set(*input, to->key);
}

int on_setting(void* user, const char* section_text, const char* name_text,
               const char* value_text) {
  auto& state = *static_cast<ParseState*>(user);
  const std::string section = lower(section_text);
  const std::string name = lower(name_text);
  const std::string_view value = value_text;
  state.line_faulty = false;
  if (section == "window") {
    window_setting(state, name, value);
  } else if (section == "sound") {
    sound_setting(state, name, value);
  } else if (section == "screenshots") {
    screenshot_setting(state, name, value);
  } else if (section == "states") {
    states_setting(state, name, value);
  } else if (section == "keys") {
    key_setting(state, name_text, value);
  } else if (section == "gamepad") {
    gamepad_setting(state, name, value);
  } else if (section.empty()) {
    state.fault(fmt::format("setting '{}' outside a [section]", name));
  } else {
    state.fault(fmt::format("unknown section [{}]", section_text));
  }
  // inih remembers the first line whose handler failed, as it does its own syntax faults.
  return state.line_faulty ? 0 : 1;
}

}  // namespace

std::optional<std::filesystem::path> settings_path(const Environment& env) {
  const auto config = config_home(env);
  if (!config) return std::nullopt;
  return *config / "palette-knight" / "settings.ini";
}

SettingsRead parse_settings(std::string_view text, const std::string& file) {
  // Lines are one setting each: an indented line is not taken as the one before's continuation.
  ini_allow_multiline = false;
  ParseState state;
  state.text = text;
  const int first_error = ini_parse_stream(&read_line, &state, &on_setting, &state);
  // Every line inih finds faulty has been named already, by the reader or the handler.
  if (first_error > 0 && std::none_of(state.faults.begin(), state.faults.end(),
                                      [&](const Fault& f) { return f.line == first_error; })) {
    state.fault("not a setting (name = value) or a [section]");
    state.faults.back().line = first_error;
  }
  std::stable_sort(state.faults.begin(), state.faults.end(),
                   [](const Fault& a, const Fault& b) { return a.line < b.line; });
  SettingsRead result;
  // Text before any section, a NUL byte or none of the game's sections: some other file (a link
  // to the wrong one, a binary), which is neither taken nor ever written back.
  const size_t nul = text.find('\0');
  std::optional<std::string> foreign;
  if (state.outside) {
    foreign = fmt::format("line {}: {}", state.outside->line, state.outside->what);
  } else if (nul != std::string_view::npos) {
    foreign =
        fmt::format("line {}: a NUL byte", 1 + std::count(text.begin(), text.begin() + nul, '\n'));
  } else if (state.in_section && !state.own_section) {
    foreign = "none of its sections is one of the game's";
  }
  if (foreign) {
    result.write_back = false;
    result.warnings.push_back(fmt::format(
        "{}: not a settings file ({}); using the default settings, and changes made in play are "
        "not saved",
        file, *foreign));
    return result;
  }
  result.settings = std::move(state.settings);
  // A line may hold two faults (a key and its value); it is named for the first.
  int named_line = 0;
  size_t faulty_lines = 0;
  for (const Fault& fault : state.faults) {
    if (fault.line == named_line) continue;
    named_line = fault.line;
    if (++faulty_lines <= kMaxNamedFaultyLines) {
      result.warnings.push_back(
          fmt::format("{}:{}: {}; faulty lines are ignored and keep the defaults", file, fault.line,
                      fault.what));
    }
  }
  if (faulty_lines > kMaxNamedFaultyLines) {
    result.warnings.push_back(fmt::format("{}: {} more faulty lines, ignored as well", file,
                                          faulty_lines - kMaxNamedFaultyLines));
  }
  return result;
}

SettingsRead read_settings_file(const std::filesystem::path& path) {
  SettingsRead result;
  const auto refuse = [&](const std::string& why) {
    result.write_back = false;
    result.warnings.push_back(fmt::format(
        "{}: cannot read ({}); using the default settings, and changes made in play are not saved",
        path.string(), why));
    return result;
  };
  const OpenedSettingsFile file = open_settings_file(path, SettingsAccess::read);
  switch (file.state) {
    case OpenedSettingsFile::State::missing:
      return result;
    case OpenedSettingsFile::State::null_device:
      result.write_back = false;
      return result;
    case OpenedSettingsFile::State::refused:
      return refuse(file.why);
    case OpenedSettingsFile::State::open:
      break;
  }
  std::optional<std::string> text;
  try {
    text = read_settings_text(file.fd.get());
  } catch (const std::system_error& error) {
    return refuse(error.code().message());
  }
  if (!text) {
    return refuse(std::string("larger than ") + kMaxSettingsFileSize +
                  ", the most a settings file may be");
  }
  return parse_settings(*text, path.string());
}

void apply_command_line(PlayerSettings& settings, const CommandLineSettings& command_line) {
  if (command_line.scale) settings.scale = *command_line.scale;
  if (command_line.fullscreen) settings.fullscreen = *command_line.fullscreen;
  if (command_line.aspect) settings.aspect = *command_line.aspect;
  if (command_line.renderer) settings.renderer = *command_line.renderer;
  if (command_line.volume) settings.volume = *command_line.volume;
  if (command_line.mute) settings.mute = *command_line.mute;
}

}  // namespace vpc
