// The settings file on disk: what is read and what is written back. Only a regular file that
// reads as settings is ever written, through its own inode; a FIFO, a device (or a link to
// one), a link to some other file and a file over the size limit are each refused with one
// warning naming them, and left exactly as they were; the null device is the player's quiet
// "never save". Two writers at once both keep their change.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "player/settings.h"
#include "player/settings_writer.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace vpc {
namespace {

namespace fs = std::filesystem;
using pk_test::TempFolder;
using testing::read_text;
using testing::write_text;

const std::vector<SettingValue> kVolume = {{"sound", "volume", "90"}};

// A character device of the given numbers at `node`. Only root may make one; anyone else gets
// the system's own (which they cannot replace), and root never touches the system's.
std::optional<fs::path> device(const fs::path& node, const char* system, unsigned minor) {
  if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return node;
  if (::geteuid() == 0) return std::nullopt;
  return fs::path(system);
}

// What a file is and holds, to show it was left alone.
struct Snapshot {
  mode_t type;
  ino_t inode;
  off_t size;
  std::string text;  // small regular files only
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {0, 0, 0, ""};
  const bool small_file = S_ISREG(info.st_mode) && info.st_size < 4096;
  return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_ino, info.st_size,
          small_file ? read_text(path) : ""};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string save_fault(const fs::path& path) {
  try {
    save_settings(path, kVolume);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

std::string read_refusal(const fs::path& path, const std::string& why) {
  return path.string() + ": cannot read (" + why +
         "); using the default settings, and changes made in play are not saved";
}

TEST(SettingsFileOnDisk, NonRegularAndForeignFilesAreNeitherTakenNorWritten) {
  struct Made {
    fs::path settings;  // the settings file's path
    fs::path target;    // what it leads to
  };
  struct Case {
    const char* name;
    // Makes the case in its folder; nothing when this system cannot.
    std::function<std::optional<Made>(const fs::path& folder)> make;
    // The read's warnings and the save's fault, given the settings file's name.
    std::function<std::vector<std::string>(const std::string& name)> read_warnings;
    std::function<std::string(const std::string& name)> save_fault;
  };
  const auto refusal = [](const char* why) {
    return std::make_pair(
        [why](const std::string& name) {
          return std::vector<std::string>{read_refusal(name, why)};
        },
        [why](const std::string& name) { return name + ": cannot write (" + why + ")"; });
  };
  const auto fifo = refusal("a FIFO, not a file");
  const auto a_device = refusal("a device, not a file");
  const auto too_large = refusal("larger than 1 MiB, the most a settings file may be");
  const auto a_folder = refusal("a folder, not a file");
  const auto quiet = [](const std::string&) { return std::vector<std::string>{}; };
  const Case cases[] = {
      {"FIFO",
       [](const fs::path& folder) -> std::optional<Made> {
         const fs::path settings = folder / "settings.ini";
         if (::mkfifo(settings.c_str(), 0644) != 0) return std::nullopt;
         return Made{settings, settings};
       },
       fifo.first, fifo.second},
      {"device",
       [](const fs::path& folder) -> std::optional<Made> {
         const auto zero = device(folder / "settings.ini", "/dev/zero", 5);
         if (!zero) return std::nullopt;
         return Made{*zero, *zero};
       },
       a_device.first, a_device.second},
      {"link to a device",
       [](const fs::path& folder) -> std::optional<Made> {
         const auto zero = device(folder / "zero", "/dev/zero", 5);
         if (!zero) return std::nullopt;
         fs::create_symlink(*zero, folder / "settings.ini");
         return Made{folder / "settings.ini", *zero};
       },
       a_device.first, a_device.second},
      {"link to the null device",
       [](const fs::path& folder) -> std::optional<Made> {
         const auto null = device(folder / "null", "/dev/null", 3);
         if (!null) return std::nullopt;
         fs::create_symlink(*null, folder / "settings.ini");
         return Made{folder / "settings.ini", *null};
       },
       quiet, [](const std::string&) { return std::string("never saved"); }},
      {"link to another file",
       [](const fs::path& folder) -> std::optional<Made> {
         write_text(folder / "passwd",
                    "root:x:0:0:root:/root:/bin/bash\ndaemon:x:1:1:daemon:/usr/sbin:/bin/sh\n");
         fs::create_symlink(folder / "passwd", folder / "settings.ini");
         return Made{folder / "settings.ini", folder / "passwd"};
       },
       [](const std::string& name) {
         return std::vector<std::string>{
             name +
             ": not a settings file (line 1: setting 'root' outside a [section]); using the "
             "default settings, and changes made in play are not saved"};
       },
       [](const std::string& name) { return name + ": cannot write (not a settings file)"; }},
      {"1 GiB file",
       [](const fs::path& folder) -> std::optional<Made> {
         write_text(folder / "settings.ini", "[sound]\nvolume = 20\n");
         fs::resize_file(folder / "settings.ini", std::uintmax_t{1} << 30);  // sparse
         return Made{folder / "settings.ini", folder / "settings.ini"};
       },
       too_large.first, too_large.second},
      {"folder",
       [](const fs::path& folder) -> std::optional<Made> {
         fs::create_directory(folder / "settings.ini");
         return Made{folder / "settings.ini", folder / "settings.ini"};
       },
       a_folder.first, a_folder.second},
  };
  std::vector<std::string> not_made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("settings-file");
    const std::optional<Made> made = c.make(folder.path());
    if (!made) {
      not_made.push_back(c.name);
      continue;
    }
    const Snapshot before = snapshot(made->target);
    const std::vector<std::string> names_before = names_in(folder.path());
    const SettingsRead read = read_settings_file(made->settings);
    EXPECT_EQ(read.warnings, c.read_warnings(made->settings.string()));
    EXPECT_FALSE(read.write_back);
    EXPECT_EQ(read.settings.volume, 100);
    try {
      EXPECT_EQ(save_settings(made->settings, kVolume), SaveResult::never_saved);
      EXPECT_EQ(c.save_fault(made->settings.string()), "never saved");
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.save_fault(made->settings.string()));
    }
    // Left exactly as it was, and nothing made beside it.
    EXPECT_EQ(snapshot(made->target), before);
    EXPECT_EQ(names_in(folder.path()), names_before);
  }
  if (!not_made.empty()) {
    GTEST_SKIP() << "cannot make a device node here (as root without CAP_MKNOD): "
                 << ::testing::PrintToString(not_made);
  }
}

TEST(SettingsFileOnDisk, ALinkToNoFileIsNotFollowedToMakeOne) {
  TempFolder folder("settings-files");
  const fs::path settings = folder / "settings.ini";
  fs::create_symlink(folder / "elsewhere" / "settings.ini", settings);
  EXPECT_EQ(read_settings_file(settings).warnings, std::vector<std::string>{});
  EXPECT_EQ(save_fault(settings), settings.string() + ": cannot write (a link to no file)");
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

// Two windows changing the file at the same moment: each save reads the file afresh under the
// lock, so no change is lost.
TEST(SettingsFileOnDisk, TwoWritersAtOnceBothKeepEveryChange) {
  TempFolder folder("settings-file");
  const fs::path settings = folder / "settings.ini";
  write_text(settings, "[sound]\nvolume = 50\n");
  constexpr int kSaves = 100;
  const auto writer = [&](std::string section, std::string prefix) {
    for (int i = 0; i < kSaves; ++i) {
      save_settings(settings,
                    std::vector<SettingValue>{{section, prefix + std::to_string(i), "1"}});
      // A player's saves are keys apart: a moment between them, as between two presses.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  std::thread first(writer, "sound", "a");
  std::thread second(writer, "window", "b");
  first.join();
  second.join();
  const std::string text = read_text(settings);
  int lost = 0;
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kSaves; ++i) {
      if (text.find("\n" + std::string(prefix) + std::to_string(i) + " = 1\n") ==
          std::string::npos) {
        ++lost;
      }
    }
  }
  EXPECT_EQ(lost, 0) << text;
  EXPECT_EQ(parse_settings(text, "f.ini").settings.volume, 50);
}

}  // namespace
}  // namespace vpc
