// Where screenshots go (settings, pictures folder, data folder), names that never overwrite a
// file, and the window-size copy's enlargement.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "player/screenshot_files.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace vpc {
namespace {

using pk_test::TempFolder;
using testing::read_text;
using testing::write_text;

// Turns a map into the lookup that screenshot_folder takes. The lambda captures its own copy of
// the map, so it stays valid after the argument is gone. A variable set to an empty string is
// reported as unset, just like a missing one.
Environment environment(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    const auto found = vars.find(name);
    if (found == vars.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
}

TEST(ScreenshotFolder, SettingThenPicturesThenData) {
  TempFolder folder;
  const std::string home = (folder / "home").string();
  std::filesystem::create_directories(folder / "home" / ".config");
  struct Case {
    const char* what;
    std::string setting;
    std::map<std::string, std::string> env;
    std::string user_dirs;  // the text of ~/.config/user-dirs.dirs, if any
    std::filesystem::path folder;
  };
  // Rows run from the strongest source to the weakest, and some also set a weaker source to show
  // that it loses: the first has XDG_PICTURES_DIR=/pics yet expects /shots. A folder from the
  // setting is used as given, a pictures folder gains palette-knight, and a data folder gains
  // palette-knight/screenshots.
  const Case cases[] = {
      {"the setting", "/shots", {{"HOME", home}, {"XDG_PICTURES_DIR", "/pics"}}, "", "/shots"},
      {"the setting from home", "~/shots", {{"HOME", home}}, "", home + "/shots"},
      {"the pictures variable",
       "",
       {{"HOME", home}, {"XDG_PICTURES_DIR", "/pics"}},
       "",
       "/pics/palette-knight"},
      {"user-dirs.dirs under $HOME",
       "",
       {{"HOME", home}},
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home + "/Bilder/palette-knight"},
      {"user-dirs.dirs absolute",
       "",
       {{"HOME", home}},
       "XDG_PICTURES_DIR=\"/srv/pics\"\n",
       "/srv/pics/palette-knight"},
      {"user-dirs.dirs in XDG_CONFIG_HOME",
       "",
       {{"HOME", "/nowhere"}, {"XDG_CONFIG_HOME", home + "/.config"}},
       "XDG_PICTURES_DIR=\"/srv/pics\"\n",
       "/srv/pics/palette-knight"},
      {"no pictures folder",
       "",
       {{"HOME", home}},
       "",
       home + "/.local/share/palette-knight/screenshots"},
      {"the data variable",
       "",
       {{"HOME", home}, {"XDG_DATA_HOME", "/data"}},
       "",
       "/data/palette-knight/screenshots"},
      {"a relative pictures variable is ignored",
       "",
       {{"HOME", home}, {"XDG_PICTURES_DIR", "pics"}, {"XDG_DATA_HOME", "/data"}},
       "",
       "/data/palette-knight/screenshots"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file always lies under the temporary home, so the row with HOME=/nowhere can find it
    // only through XDG_CONFIG_HOME.
    const std::filesystem::path user_dirs = folder / "home" / ".config" / "user-dirs.dirs";
    // All rows share one folder. Without this, the "no pictures folder" row would still read
    // /srv/pics from the row before it. Removing a file that does not exist is not an error.
    std::filesystem::remove(user_dirs);
    if (!c.user_dirs.empty()) write_text(user_dirs, c.user_dirs);
    EXPECT_EQ(screenshot_folder(c.setting, environment(c.env)), c.folder);
  }
}

TEST(ScreenshotNames, NeverOverwriteAndKeepPairsTogether) {
  TempFolder folder;
  // Neither "deep" nor "shots" exists yet, so the first claim has to create both.
  const std::filesystem::path shots = folder / "deep" / "shots";
  const ScreenshotNames first = claim_screenshot_names(shots, false);
  EXPECT_EQ(first.picture, shots / "palette-knight-0000.png");
  EXPECT_EQ(first.window, std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(first.picture));  // claimed at once

  write_text(shots / "palette-knight-0001.png", "mine");
  write_text(shots / "palette-knight-0002-window.png", "mine too");
  // A pair needs both names free under one number: 0000 and 0001 have their picture taken and 0002
  // its window copy, which leaves 0003.
  const ScreenshotNames second = claim_screenshot_names(shots, true);
  EXPECT_EQ(second.picture, shots / "palette-knight-0003.png");
  EXPECT_EQ(second.window, shots / "palette-knight-0003-window.png");
  EXPECT_EQ(read_text(shots / "palette-knight-0001.png"), "mine");
  EXPECT_EQ(read_text(shots / "palette-knight-0002-window.png"), "mine too");
  // The picture alone may take the number whose window copy is missing.
  EXPECT_EQ(claim_screenshot_names(shots, false).picture, shots / "palette-knight-0002.png");

  // A regular file stands where a parent folder is needed, so the folder cannot be made and the
  // claim must throw rather than return a name.
  write_text(folder / "file", "x");
  EXPECT_THROW(claim_screenshot_names(folder / "file" / "shots", false), std::runtime_error);
}

TEST(ScreenshotNames, WindowCopyIsANearestNeighbourEnlargement) {
  const std::vector<uint8_t> picture = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // Doubling both sides repeats each pixel twice across and each row twice down: output columns 0
  // to 5 read source columns 0, 0, 1, 1, 2, 2.
  EXPECT_EQ(scale_picture(picture, 3, 2, 6, 4),
            (std::vector<uint8_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,  //
                                  4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
  // 4:3 from 320x200 stretches rows unevenly but every output pixel is a source pixel.
  EXPECT_EQ(scale_picture(picture, 3, 2, 3, 3), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6}));
  // A 4 x 2 picture needs 8 bytes and this one holds 6, so the size mismatch must be refused
  // before anything is read past the end.
  EXPECT_THROW(scale_picture(picture, 4, 2, 8, 4), std::invalid_argument);
}

}  // namespace
}  // namespace vpc
