// The game as a player gets it: installed with `cmake --install` into a scratch prefix, and
// unpacked from the .deb into a scratch root. Each copy runs from an unrelated folder and finds
// its own data and window module, its man page renders with every option of --help, and the
// desktop entry, the AppStream file and the icons are valid, and the AppStream file, the
// copyright and the changelog agree with each other and with the source tree.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using vpc::testing::read_text;

const char* kAppId = "org.paletteknight.PaletteKnight";
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// What a software centre shows of the game beyond what appstreamcli requires of every file.
const struct {
  const char* element;
  const char* shows;
} kMetainfoElements[] = {
    {"<project_license>MIT</project_license>", "the licence"},
    {"<developer_name>The Palette Knight developers</developer_name>", "who makes it"},
    {"<url type=\"homepage\">https://", "its home page"},
    {"<screenshot type=\"default\">", "the first screenshot"},
    {"<control>keyboard</control>", "keyboard play"},
    {"<control>gamepad</control>", "gamepad play"},
    {"<content_attribute id=\"violence-fantasy\">moderate</content_attribute>", "the age rating"},
};

// Whitespace collapsed to single spaces, so that texts laid out differently compare equal.
std::string words(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string word; in >> word;) out += (out.empty() ? "" : " ") + word;
  return out;
}

// A changelog trailer's date ("Sun, 20 Dec 2026 12:00:00 +0000") as AppStream writes it.
std::string iso_date(const std::string& changelog_date) {
  tm parsed{};
  if (strptime(changelog_date.c_str(), "%a, %d %b %Y", &parsed) == nullptr) return "";
  char text[16];
  strftime(text, sizeof text, "%Y-%m-%d", &parsed);
  return text;
}

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

class Installed : public testing::Test {
 protected:
  void SetUp() override {
    scratch_folder_ = std::make_unique<pk_test::TempFolder>("install");
    scratch_ = scratch_folder_->path();
    const char* binary = std::getenv("PK_BINARY");
    ASSERT_NE(binary, nullptr) << "PK_BINARY (ctest sets it)";
    build_ = fs::path(binary).parent_path();
  }
  void TearDown() override { scratch_folder_.reset(); }

  struct Result {
    int status;
    std::string output;  // standard output and error together
  };

  Result run(const std::string& command) const {
    const fs::path out = scratch_ / "command-output.txt";
    const int raw = std::system((command + " >" + quoted(out) + " 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out)};
  }

  // The man page at 80 columns in UTF-8, where groff would mark a word it hyphenates with
  // U+2010: no word is hyphenated, so every path stands whole; a short tag stands on a line of
  // its own rather than one space from its text; each note sits in its own paragraph.
  void check_man_layout(const fs::path& man_page) const {
    const Result man = run("LC_ALL=C.UTF-8 MANWIDTH=80 man -l " + quoted(man_page));
    ASSERT_EQ(man.status, 0) << man.output;
    EXPECT_EQ(man.output.find("\u2010"), std::string::npos) << man.output;
    for (const char* whole :
         {"/usr/share/games/palette-knight/", "$XDG_CONFIG_HOME/palette-knight/settings.ini",
          "~/.config/palette-knight/settings.ini", "palette-knight-NNNN.png",
          "$XDG_DATA_HOME/palette-knight/screenshots", "user-dirs.dirs(5)"}) {
      EXPECT_NE(man.output.find(whole), std::string::npos) << whole << "\n" << man.output;
    }
    for (const char* own_line : {"\n       --mute\n", "\n       [keys]\n", "\n       a gamepad\n"})
      EXPECT_NE(man.output.find(own_line), std::string::npos) << own_line << "\n" << man.output;
    // The remapping note belongs to all the window keys: under their heading, before the first.
    const size_t window_keys = man.output.find("\nWINDOW KEYS\n");
    const size_t remapped = man.output.find("remapped");
    EXPECT_LT(window_keys, remapped);
    EXPECT_LT(remapped, man.output.find("Pause, P", window_keys));
  }

  // Everything a player uses of the copy under root: prefix/games/palette-knight and the rest.
  void check_copy(const fs::path& prefix) const {
    const fs::path program = prefix / "games" / "palette-knight";
    ASSERT_TRUE(fs::exists(program)) << program;
    const fs::path elsewhere = scratch_ / "elsewhere";
    fs::create_directories(elsewhere);

    // Headless, the script on standard input: past the title into the first stage.
    const Result game =
        run("cd " + quoted(elsewhere) + " && printf '500 down Enter\\n600 up enter\\n' | " +
            quoted(program) + " --headless --keys - --until 3000 --trace trace.jsonl");
    EXPECT_EQ(game.status, 3) << game.output;
    const std::string trace = read_text(elsewhere / "trace.jsonl");
    EXPECT_EQ(trace.rfind(R"({"t":0,"ev":"mode","mode":19})", 0), 0u) << trace.substr(0, 200);
    EXPECT_NE(trace.find(R"("ev":"open","name":"stage.pcx")"), std::string::npos);
    EXPECT_NE(trace.find(R"("ev":"exit","status":3)"), std::string::npos);

    // The window host module, found in the installed module folder.
    const Result window = run("cd " + quoted(elsewhere) +
                              " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"
                              " SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 " +
                              quoted(program) + " --until 100");
    EXPECT_EQ(window.status, 3) << window.output;

    // The man page renders and carries every option of --help.
    const fs::path man_page = prefix / "share" / "man" / "man6" / "palette-knight.6.gz";
    const Result man = run("MANWIDTH=100 man -l " + quoted(man_page));
    EXPECT_EQ(man.status, 0) << man.output;
    for (const char* section :
         {"\nNAME\n", "\nSYNOPSIS\n", "\nOPTIONS\n", "\nCONTROLS\n", "\nWINDOW KEYS\n",
          "\nKEYBOARD SCRIPTS\n", "\nEXIT STATUS\n", "\nENVIRONMENT\n", "\nFILES\n", "\nSEE ALSO\n",
          "kpright", "255", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR", "palette-knight-window.so"}) {
      EXPECT_NE(man.output.find(section), std::string::npos) << section;
    }
    check_man_layout(man_page);
    const Result help = run(quoted(program) + " --help");
    EXPECT_EQ(help.status, 0);
    std::istringstream lines(help.output);
    int options = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("  --", 0) != 0) continue;
      const std::string option = line.substr(2, line.find(' ', 2) - 2);
      options++;
      EXPECT_NE(man.output.find(option), std::string::npos)
          << option << " missing from the man page";
    }
    EXPECT_GE(options, 12) << help.output;

    const fs::path desktop = prefix / "share" / "applications" / (std::string(kAppId) + ".desktop");
    const Result entry = run("desktop-file-validate " + quoted(desktop));
    EXPECT_EQ(entry.status, 0) << entry.output;
    EXPECT_EQ(entry.output, "") << "no warnings either";
    // The desktop matches the running window to this entry by the window's X11 class.
    EXPECT_NE(read_text(desktop).find("\nStartupWMClass=palette-knight\n"), std::string::npos)
        << read_text(desktop);

    const fs::path metainfo =
        prefix / "share" / "metainfo" / (std::string(kAppId) + ".metainfo.xml");
    const Result appstream = run("appstreamcli validate --no-net --strict " + quoted(metainfo));
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    check_metadata(prefix, metainfo);

    check_libretro_core(prefix);

    for (int size : kIconSizes) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::string png =
          read_text(prefix / "share" / "icons" / "hicolor" / name / "apps" / "palette-knight.png");
      ASSERT_GE(png.size(), 24u) << name;
      EXPECT_EQ(png.substr(1, 3), "PNG") << name;
      auto be32 = [&png](size_t at) {
        return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
               (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
      };
      EXPECT_EQ(be32(16), size) << name << " width";
      EXPECT_EQ(be32(20), size) << name << " height";
    }
  }

  // Where the libretro core is built: the core in the multiarch libretro folder and its info
  // file beside libretro-core-info's, and the core, opened by a front-end with no system data,
  // finds the data installed with it.
  void check_libretro_core(const fs::path& prefix) const {
    const char* built = std::getenv("PK_LIBRETRO_CORE");
    if (built == nullptr) return;
    const fs::path core =
        prefix / std::getenv("PK_LIBRETRO_INSTALL_DIR") / "palette_knight_libretro.so";
    ASSERT_TRUE(fs::exists(core)) << core;
    EXPECT_EQ(fs::status(core).permissions() & fs::perms::owner_exec, fs::perms::none);
    const std::string info =
        read_text(prefix / std::getenv("PK_LIBRETRO_INFO_DIR") / "palette_knight_libretro.info");
    for (const char* line : {"display_name = \"Palette Knight\"\n", "license = \"MIT\"\n",
                             "savestate = \"true\"\n", "savestate_features = \"deterministic\"\n",
                             "supports_no_game = \"true\"\n", "categories = \"Game\"\n"}) {
      EXPECT_NE(info.find(line), std::string::npos) << line << info;
    }
    const fs::path system = scratch_ / "libretro-system";
    fs::create_directories(system);
    const Result loaded = run(quoted(std::getenv("PK_LIBRETRO_FRONTEND")) + " " + quoted(core) +
                              " no-game " + quoted(system));
    EXPECT_EQ(loaded.status, 0) << loaded.output;
    const fs::path data = (prefix / "share" / "games" / "palette-knight").lexically_normal();
    EXPECT_NE(loaded.output.find("the game's data: " + data.string()), std::string::npos)
        << loaded.output;
  }

  // The AppStream file's releases are the changelog's, its screenshots the README's pictures,
  // and the copyright carries the licence of the source tree word for word.
  void check_metadata(const fs::path& prefix, const fs::path& metainfo) const {
    const std::string xml = read_text(metainfo);
    for (const auto& required : kMetainfoElements)
      EXPECT_NE(xml.find(required.element), std::string::npos)
          << required.shows << ": " << required.element;

    const fs::path doc = prefix / "share" / "doc" / "palette-knight";
    const Result changelog = run("gzip -dc " + quoted(doc / "changelog.gz"));
    ASSERT_EQ(changelog.status, 0) << changelog.output;
    std::vector<std::string> versions, dates;
    const std::regex entry(R"(^palette-knight \(([^)]+)\))"), trailer(R"(^ -- .*>  (.+)$)");
    std::istringstream lines(changelog.output);
    for (std::string line; std::getline(lines, line);) {
      std::smatch match;
      if (std::regex_search(line, match, entry)) versions.push_back(match[1]);
      if (std::regex_search(line, match, trailer)) dates.push_back(iso_date(match[1]));
    }
    ASSERT_FALSE(versions.empty()) << changelog.output;
    ASSERT_EQ(dates.size(), versions.size()) << changelog.output;
    std::vector<std::string> releases;
    const std::regex release(R"re(<release version="([^"]+)" date="([^"]+)")re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), release), end; it != end; ++it)
      releases.push_back((*it)[1].str() + " " + (*it)[2].str());
    std::vector<std::string> expected;
    for (size_t i = 0; i < versions.size(); i++) expected.push_back(versions[i] + " " + dates[i]);
    EXPECT_EQ(releases, expected) << "newest first, in both";

    const char* source = std::getenv("PK_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "PK_SOURCE_DIR (ctest sets it)";
    int screenshots = 0;
    const std::regex image(R"re(<image type="source"[^>]*>https://[^/]+/([^<]+)</image>)re");
    for (std::sregex_iterator it(xml.begin(), xml.end(), image), end; it != end; ++it) {
      const std::string picture = (*it)[1];
      screenshots++;
      EXPECT_TRUE(fs::exists(fs::path(source) / picture)) << picture << " is not in the tree";
      EXPECT_NE(read_text(fs::path(source) / "README.md").find("](" + picture + ")"),
                std::string::npos)
          << picture << " is not one of the README's pictures";
    }
    EXPECT_GE(screenshots, 2) << xml;

    const std::string copyright = read_text(doc / "copyright");
    EXPECT_EQ(
        copyright.rfind(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
        0u)
        << copyright.substr(0, 200);
    const std::string licence = read_text(fs::path(source) / "LICENSE");
    const std::regex holder(R"(Copyright \(c\) (.+)\n)");
    std::smatch held;
    ASSERT_TRUE(std::regex_search(licence, held, holder)) << licence;
    EXPECT_NE(copyright.find("Copyright: " + held[1].str() + "\n"), std::string::npos) << copyright;
    const std::string licence_text = words(licence.substr(held.position(0) + held.length(0)));
    const std::string heading = "\nLicense: MIT\n";  // the standalone licence paragraph
    const size_t paragraph = copyright.rfind(heading);
    ASSERT_NE(paragraph, std::string::npos) << copyright;
    std::string copyright_text = copyright.substr(paragraph + heading.size());
    copyright_text = std::regex_replace(copyright_text, std::regex("\n \\.\n"), "\n");
    EXPECT_EQ(words(copyright_text), licence_text);
  }

  std::unique_ptr<pk_test::TempFolder> scratch_folder_;
  fs::path scratch_;
  fs::path build_;
};

TEST_F(Installed, WithCmakeInstallIntoAPrefix) {
  const fs::path prefix = scratch_ / "prefix";
  const Result install = run("cmake --install " + quoted(build_) + " --prefix " + quoted(prefix));
  ASSERT_EQ(install.status, 0) << install.output;
  check_copy(prefix);
}

TEST_F(Installed, FromTheDebianPackage) {
  const fs::path out = scratch_ / "package";
  const Result cpack =
      run("cpack --config " + quoted(build_ / "CPackConfig.cmake") + " -B " + quoted(out));
  ASSERT_EQ(cpack.status, 0) << cpack.output;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << cpack.output;

  // Dependencies come from the shared libraries of the program and of the window module.
  const Result depends = run("dpkg-deb -f " + quoted(deb) + " Depends");
  EXPECT_NE(depends.output.find("libc6"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("libsdl2"), std::string::npos)
      << "SDL is the window module's alone: " << depends.output;

  // lintian leaves its ELF cache in the temporary folder: this test's own.
  const fs::path lintian_tmp = scratch_ / "lintian-tmp";
  fs::create_directories(lintian_tmp);
  const Result lintian = run("TMPDIR=" + quoted(lintian_tmp) + " lintian -I " + quoted(deb));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
  // Every build but the sanitizers' is hardened as Debian's packages are: both binaries are
  // position-independent, bound at load time, with read-only relocations.
  const char* hardened = std::getenv("PK_HARDENED");
  if (hardened != nullptr && std::string(hardened) == "ON") {
    for (const char* tag : {"hardening-no-pie", "hardening-no-relro", "hardening-no-bindnow"})
      EXPECT_EQ(lintian.output.find(tag), std::string::npos) << lintian.output;
  }

  const fs::path root = scratch_ / "root";
  const Result unpack = run("dpkg-deb -x " + quoted(deb) + " " + quoted(root));
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  check_copy(root / "usr");
}

}  // namespace
