// The settings file: what a hand-written file sets, a warning for each faulty line with the
// rest kept, the command line over the file, and the write-back that keeps the player's lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "player/settings.h"
#include "player/settings_writer.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace vpc {
namespace {

using pk_test::TempFolder;
using testing::read_text;
using testing::write_text;

const PcKey kAlt{0x38, false};
const PcKey kSpace{0x39, false};
const PcKey kLeft{0x4B, true};
constexpr uint16_t kUsageZ = 29;
constexpr uint16_t kUsageX = 27;

TEST(SettingsFile, ReadsEverySettingAPersonWrites) {
  const SettingsRead read = parse_settings(
      "# my settings\n"
      "[Window]\n"
      "scale = 5\n"
      "fullscreen = yes\n"
      "aspect = off\n"
      "renderer = Software  ; the old laptop\n"
      "pause_on_focus_loss = no\n"
      "look = Pixel-Perfect\n"
      "keys_hint = no\n"
      "[sound]\n"
      "volume = 35\n"
      "mute = true\n"
      "[screenshots]\n"
      "folder = ~/shots\n"
      "window_size = 1\n"
      "[states]\n"
      "rewind_seconds = 120\n"
      "clip_seconds = 5\n"
      "clip_format = MKV\n"
      "[keys]\n"
      "z = alt\n"
      "KeyX = Space\n"
      "Pause = F4, alt+P\n"
      "screenshot = none\n"
      "[gamepad]\n"
      "y = left\n"
      "b = none\n",
      "settings.ini");
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
  const PlayerSettings& s = read.settings;
  EXPECT_EQ(s.scale, 5);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.aspect);
  EXPECT_EQ(s.renderer, "software");
  EXPECT_FALSE(s.pause_on_focus_loss);
  EXPECT_EQ(s.look, Look::pixel_perfect);
  EXPECT_FALSE(s.keys_hint);
  EXPECT_EQ(s.volume, 35);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.screenshot_folder, "~/shots");
  EXPECT_TRUE(s.screenshot_window_size);
  EXPECT_EQ(s.rewind_seconds, 120);
  EXPECT_EQ(s.clip_seconds, 5);
  EXPECT_EQ(s.clip_format, "mkv");
  ASSERT_NE(s.keys.pc_key(kUsageZ), nullptr);
  EXPECT_EQ(*s.keys.pc_key(kUsageZ), kAlt);
  EXPECT_EQ(*s.keys.pc_key(kUsageX), kSpace);
  EXPECT_EQ(s.host_keys.keys(HostAction::pause), (std::vector<HostKey>{{61}, {19, true}}));
  EXPECT_EQ(s.host_keys.keys(HostAction::screenshot), std::vector<HostKey>{});
  EXPECT_EQ(s.host_keys.keys(HostAction::mute).size(), 3u);  // untouched actions keep theirs
  EXPECT_EQ(s.gamepad.key(PadInput::y), kLeft);
  EXPECT_EQ(s.gamepad.key(PadInput::b), std::nullopt);
  EXPECT_EQ(s.gamepad.key(PadInput::a), kAlt);  // untouched inputs keep their defaults
}

std::vector<std::string> faulty_lines(std::initializer_list<const char*> lines) {
  std::vector<std::string> warnings;
  for (const char* line : lines) {
    warnings.push_back(std::string(line) + "; faulty lines are ignored and keep the defaults");
  }
  return warnings;
}

TEST(SettingsFile, EachFaultyLineGivesOneWarningAndKeepsItsDefault) {
  struct Case {
    const char* text;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"[window]\nscale = 2\nzoom = 4\n",
       faulty_lines({"f.ini:3: unknown setting 'zoom' in [window]"})},
      {"[window]\nscale = 99\nfullscreen = yes\n",
       faulty_lines({"f.ini:2: '99' is not a value for scale"})},
      {"[sound]\nvolume = loud\n", faulty_lines({"f.ini:2: 'loud' is not a value for volume"})},
      {"[sound]\nmute = maybe\n", faulty_lines({"f.ini:2: 'maybe' is not a value for mute"})},
      {"[window]\njust words\nscale = 2\n",
       faulty_lines({"f.ini:2: not a setting (name = value) or a [section]"})},
      {"[keys]\nz = jump\n", faulty_lines({"f.ini:2: unknown key 'jump'"})},
      {"[keys]\nf13 = alt\n", faulty_lines({"f.ini:2: unknown key 'f13'"})},
      {"[keys]\npause = F4, jump\n", faulty_lines({"f.ini:2: unknown key 'jump'"})},
      {"[keys]\nmute =\n", faulty_lines({"f.ini:2: unknown key ''"})},
      {"[gamepad]\nturbo = alt\n", faulty_lines({"f.ini:2: unknown gamepad input 'turbo'"})},
      {"[window]\nrenderer = ../../x\n",
       faulty_lines({"f.ini:2: '../../x' is not a value for renderer"})},
      {"[window]\nlook = blurry\n", faulty_lines({"f.ini:2: 'blurry' is not a value for look"})},
      {"[states]\nrewind_seconds = 601\n",
       faulty_lines({"f.ini:2: '601' is not a value for rewind_seconds"})},
      {"[states]\nclip_format = avi\n",
       faulty_lines({"f.ini:2: 'avi' is not a value for clip_format"})},
      // Every faulty line is named, each once, in the order of the file; a line with two faults
      // (an unknown key mapped to an unknown key) is named for its first.
      {"[sound]\nvolume = -1\n[window]\nzoom = 1\nno equals\n[keys]\nf13 = jump\n",
       faulty_lines({"f.ini:2: '-1' is not a value for volume",
                     "f.ini:4: unknown setting 'zoom' in [window]",
                     "f.ini:5: not a setting (name = value) or a [section]",
                     "f.ini:7: unknown key 'f13'"})},
      {"[sound]\n[bad ;comment]\nvolume = 5 ; fine\n[a]]\nx = 1\n",
       faulty_lines({"f.ini:2: not a setting (name = value) or a [section]",
                     "f.ini:5: unknown section [a]"})},
      {"[colours]\nsky = blue\n[sound]\n", faulty_lines({"f.ini:2: unknown section [colours]"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsRead read = parse_settings(c.text, "f.ini");
    EXPECT_EQ(read.warnings, c.warnings);
    EXPECT_EQ(read.settings.volume,
              std::string(c.text).find("volume = 5") != std::string::npos ? 5 : 100);
    EXPECT_EQ(read.settings.mute, false);
    EXPECT_EQ(read.settings.fullscreen,
              std::string(c.text).find("fullscreen") != std::string::npos);
  }
  // A faulty line of host keys leaves the action its default keys.
  EXPECT_EQ(parse_settings("[keys]\npause = F4, jump\n", "f.ini")
                .settings.host_keys.keys(HostAction::pause),
            (std::vector<HostKey>{{72}, {19}}));
  // The good lines around a faulty one still count.
  EXPECT_EQ(parse_settings("[window]\nscale = 2\nzoom = 4\n", "f.ini").settings.scale, 2);
}

// Some other file (a link to the wrong one, a binary): one warning, nothing of it taken, and
// never written back.
TEST(SettingsFile, TextThatIsNoSettingsFileGivesOneWarningAndTheDefaults) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1::/:/sbin/nologin\n[sound]\nvolume = 5\n",
       "line 1: setting 'root' outside a [section]"},
      {"# a comment may come first\nscale = 2\n[window]\n",
       "line 2: setting 'scale' outside a [section]"},
      {"[window\nscale = 2\n", "line 1: not a setting (name = value) or a [section]"},
      {"\x01\x02garbage\n\xff\xfe\n", "line 1: not a setting (name = value) or a [section]"},
      {"[user]\n\tname = me\n[core]\n\teditor = vi\n", "none of its sections is one of the game's"},
      {"[sound]\nvolume = 5\n\n\0\x01\x02"s, "line 4: a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsRead read = parse_settings(c.text, "f.ini");
    EXPECT_EQ(read.warnings, std::vector<std::string>{
                                 "f.ini: not a settings file (" + std::string(c.why) +
                                 "); using the default settings, and changes made in play are "
                                 "not saved"});
    EXPECT_FALSE(read.write_back);
    EXPECT_EQ(read.settings.volume, 100);
    EXPECT_EQ(read.settings.scale, 0);
  }
  // Comments and blank lines alone, or nothing, are a settings file.
  for (const char* text : {"", "# mine\n\n; quiet\n", "\xEF\xBB\xBF[sound]\nvolume = 5\n"}) {
    EXPECT_TRUE(parse_settings(text, "f.ini").write_back) << text;
  }
}

TEST(SettingsFile, ManyFaultyLinesAreNamedUpToALimitAndCounted) {
  std::string text = "[window]\n";
  for (int i = 0; i < 1000; ++i) text += "zoom = 2\n";
  const SettingsRead read = parse_settings(text, "f.ini");
  ASSERT_EQ(read.warnings.size(), kMaxNamedFaultyLines + 1);
  EXPECT_EQ(read.warnings[0],
            "f.ini:2: unknown setting 'zoom' in [window]; faulty lines are ignored and keep the "
            "defaults");
  EXPECT_EQ(read.warnings.back(), "f.ini: " + std::to_string(1000 - kMaxNamedFaultyLines) +
                                      " more faulty lines, ignored as well");
}

TEST(SettingsFile, ALongLineIsAFaultNotTwoSettings) {
  const std::string text =
      "[screenshots]\nfolder = /" + std::string(400, 'a') + "\n[sound]\nvolume = 20\n";
  const SettingsRead read = parse_settings(text, "f.ini");
  EXPECT_EQ(read.warnings, faulty_lines({"f.ini:2: line longer than 198 characters"}));
  EXPECT_EQ(read.settings.screenshot_folder, "");  // no part of the line is taken
  EXPECT_EQ(read.settings.volume, 20);
}

TEST(SettingsFile, MissingUnreadableAndRealFiles) {
  TempFolder folder;
  const SettingsRead missing = read_settings_file(folder / "none.ini");
  EXPECT_EQ(missing.warnings, std::vector<std::string>{});
  EXPECT_EQ(missing.settings.scale, 0);

  const SettingsRead folder_instead = read_settings_file(folder.path());
  EXPECT_EQ(folder_instead.warnings,
            std::vector<std::string>{folder.path().string() +
                                     ": cannot read (a folder, not a file); using the default "
                                     "settings, and changes made in play are not saved"});
  EXPECT_FALSE(folder_instead.write_back);

  write_text(folder / "settings.ini", "[window]\nscale = 4\n");
  EXPECT_EQ(read_settings_file(folder / "settings.ini").settings.scale, 4);
}

TEST(SettingsFile, TheCommandLineWins) {
  PlayerSettings settings =
      parse_settings(
          "[window]\nscale = 5\nfullscreen = yes\naspect = no\nrenderer = opengl\n"
          "[sound]\nvolume = 30\nmute = yes\n",
          "f.ini")
          .settings;
  CommandLineSettings command_line;
  command_line.scale = 2;
  command_line.fullscreen = false;
  command_line.volume = 90;
  apply_command_line(settings, command_line);
  EXPECT_EQ(settings.scale, 2);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(settings.volume, 90);
  // What the command line does not say stays the file's.
  EXPECT_FALSE(settings.aspect);
  EXPECT_EQ(settings.renderer, "opengl");
  EXPECT_TRUE(settings.mute);
}

TEST(SettingsFile, FolderFollowsXdgConfigHome) {
  const auto env = [](std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
      const auto found = vars.find(name);
      if (found == vars.end()) return std::nullopt;
      return found->second;
    };
  };
  EXPECT_EQ(settings_path(env({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})),
            std::filesystem::path("/c/palette-knight/settings.ini"));
  EXPECT_EQ(settings_path(env({{"HOME", "/h"}})),
            std::filesystem::path("/h/.config/palette-knight/settings.ini"));
  EXPECT_EQ(settings_path(env({{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/h"}})),
            std::filesystem::path("/h/.config/palette-knight/settings.ini"));
  EXPECT_EQ(settings_path(env({})), std::nullopt);
}

const std::vector<SettingValue> kPlayChanges = {
    {"sound", "volume", "40"}, {"sound", "mute", "yes"}, {"window", "fullscreen", "yes"}};

TEST(SettingsWriter, RoundTripKeepsCommentsUnknownLinesAndOrder) {
  const std::string before =
      "# Palette Knight, my way\n"
      "\n"
      "[Sound]\n"
      "; quiet at night\n"
      "Volume=80   ; was 100\n"
      "loudness = 11\n"
      "\n"
      "[keys]\n"
      "z = alt\n"
      "# end\n";
  const std::string after = with_settings(before, kPlayChanges);
  EXPECT_EQ(after,
            "# Palette Knight, my way\n"
            "\n"
            "[Sound]\n"
            "; quiet at night\n"
            "Volume=40   ; was 100\n"
            "loudness = 11\n"
            "mute = yes\n"
            "\n"
            "[keys]\n"
            "z = alt\n"
            "# end\n"
            "\n"
            "[window]\n"
            "fullscreen = yes\n");
  // Read back, the new values are there and the unknown line still warns, as before.
  const SettingsRead read = parse_settings(after, "f.ini");
  EXPECT_EQ(read.settings.volume, 40);
  EXPECT_TRUE(read.settings.mute);
  EXPECT_TRUE(read.settings.fullscreen);
  EXPECT_EQ(read.warnings, faulty_lines({"f.ini:6: unknown setting 'loudness' in [sound]"}));
  // Writing the same values again changes nothing.
  EXPECT_EQ(with_settings(after, kPlayChanges), after);
}

// Lines the reader takes otherwise than they look: the writer goes by the reader's rules, so
// what it writes reads back as written.
TEST(SettingsWriter, WritesWhatTheReaderReadsBack) {
  const std::vector<SettingValue> volume = {{"sound", "volume", "40"}};
  struct Case {
    std::string before;
    std::string after;
  };
  const std::string long_line = "volume = 5" + std::string(185, ' ') + "; c";  // 198 characters
  const Case cases[] = {
      // No value, then a comment: the value goes before the comment's white space.
      {"[sound]\nvolume =        ; percent\n", "[sound]\nvolume = 40        ; percent\n"},
      {"[sound]\nvolume =\n", "[sound]\nvolume = 40\n"},
      // inih keeps a section's name untrimmed: "[ sound ]" is not [sound].
      {"[ sound ]\nvolume = 5\n", "[ sound ]\nvolume = 5\n\n[sound]\nvolume = 40\n"},
      // A ';' after white space ends a section line before its ']': no section at all.
      {"[sound]\nvolume = 5\n[window ;]\nvolume = 6\n",
       "[sound]\nvolume = 5\n[window ;]\nvolume = 40\n"},
      // A byte order mark before the first section.
      {"\xEF\xBB\xBF[sound]\nvolume = 5\n", "\xEF\xBB\xBF[sound]\nvolume = 40\n"},
      // A value the line would grow too long with: the line stays, and one after it wins.
      {"[sound]\n" + long_line + "\n", "[sound]\n" + long_line + "\nvolume = 40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string after = with_settings(c.before, volume);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(parse_settings(after, "f.ini").settings.volume, 40);
  }
}

TEST(SettingsWriter, EditsTheLastOfRepeatedLinesAndKeepsCrLf) {
  EXPECT_EQ(with_settings("[sound]\r\nvolume = 1\r\nvolume = 2\r\n", kPlayChanges),
            "[sound]\r\nvolume = 1\r\nvolume = 40\r\nmute = yes\r\n\r\n[window]\r\n"
            "fullscreen = yes\r\n");
  EXPECT_EQ(with_settings("", kPlayChanges),
            "[sound]\nvolume = 40\nmute = yes\n\n[window]\nfullscreen = yes\n");
  // A missing newline at the end is added before anything new.
  EXPECT_EQ(with_settings("[window]\nscale = 2", kPlayChanges),
            "[window]\nscale = 2\nfullscreen = yes\n\n[sound]\nvolume = 40\nmute = yes\n");
}

size_t entries_in(const std::filesystem::path& folder) {
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++entries;
  return entries;
}

TEST(SettingsWriter, WritesThroughTheFilesOwnInodeKeepingOwnerModeAndLinks) {
  TempFolder folder;
  const std::filesystem::path real = folder / "dotfiles" / "settings.ini";
  std::filesystem::create_directories(real.parent_path());
  write_text(real, "[sound]\nvolume = 70 ; mine\n");
  ::chmod(real.c_str(), 0600);
  // Root saving a player's file must leave it the player's.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(real.c_str(), 4321, 4321), 0);
  }
  const std::filesystem::path hard_link = folder / "dotfiles" / "backup.ini";
  std::filesystem::create_hard_link(real, hard_link);
  const std::filesystem::path link = folder / "config" / "settings.ini";
  std::filesystem::create_directories(link.parent_path());
  std::filesystem::create_symlink(real, link);
  struct stat before {};
  ASSERT_EQ(::stat(real.c_str(), &before), 0);

  EXPECT_EQ(save_settings(link, kPlayChanges), SaveResult::written);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const std::string after =
      "[sound]\nvolume = 40 ; mine\nmute = yes\n\n[window]\nfullscreen = yes\n";
  EXPECT_EQ(read_text(real), after);
  EXPECT_EQ(read_text(hard_link), after);
  struct stat info {};
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, before.st_ino);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_uid, before.st_uid);
  EXPECT_EQ(info.st_gid, before.st_gid);
  // No temporary file is left in either folder.
  EXPECT_EQ(entries_in(real.parent_path()), 2u);
  EXPECT_EQ(entries_in(link.parent_path()), 1u);
  // The same values again leave the file alone.
  EXPECT_EQ(save_settings(link, kPlayChanges), SaveResult::unchanged);

  // A first save makes the folder and a file that starts with a comment.
  const std::filesystem::path fresh = folder / "new" / "palette-knight" / "settings.ini";
  EXPECT_EQ(save_settings(fresh, kPlayChanges), SaveResult::written);
  const SettingsRead read = read_settings_file(fresh);
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
  EXPECT_EQ(read.settings.volume, 40);
  EXPECT_EQ(read_text(fresh).rfind("# ", 0), 0u);

  // A file without write permission (root may still write it) is never replaced.
  const std::filesystem::path kept = folder / "kept.ini";
  write_text(kept, "[sound]\nvolume = 70\n");
  ::chmod(kept.c_str(), 0444);
  struct stat kept_before {};
  ASSERT_EQ(::stat(kept.c_str(), &kept_before), 0);
  try {
    save_settings(kept, kPlayChanges);
    ADD_FAILURE() << "a read-only file was written";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()), kept.string() + ": cannot write (it is read-only)");
  }
  struct stat kept_after {};
  ASSERT_EQ(::stat(kept.c_str(), &kept_after), 0);
  EXPECT_EQ(kept_after.st_ino, kept_before.st_ino);
  EXPECT_EQ(read_text(kept), "[sound]\nvolume = 70\n");
}

}  // namespace
}  // namespace vpc

namespace vpc {
namespace {

// The README's example file is a settings file the game reads without a warning.
TEST(SettingsFile, TheReadmeExampleReadsCleanly) {
  const char* source = std::getenv("PK_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "PK_SOURCE_DIR is not set (ctest sets it)";
  const std::string readme = testing::read_text(std::filesystem::path(source) / "README.md");
  const size_t start = readme.find("```ini\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```", start + 7);
  const SettingsRead read = parse_settings(readme.substr(start + 7, end - start - 7), "README");
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
  EXPECT_EQ(read.settings.renderer, "");
  EXPECT_EQ(read.settings.look, Look::sharp);
  EXPECT_EQ(*read.settings.keys.pc_key(kUsageZ), kAlt);
  EXPECT_EQ(read.settings.host_keys.action(61, false), HostAction::pause);  // F4
  EXPECT_EQ(read.settings.gamepad.key(PadInput::x), std::nullopt);
  EXPECT_EQ(read.settings.screenshot_folder, "~/Pictures/palette-knight");
}

}  // namespace
}  // namespace vpc
