// The game as a player gets it: installed with `cmake --install` into a scratch prefix, and
// unpacked from the .deb into a scratch root. Each copy runs from an unrelated folder and finds
// its own data and window module, its man page renders with every option of --help, and the
// desktop entry, the AppStream file and the icons are valid.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using vpc::testing::read_text;

const char* kAppId = "org.paletteknight.PaletteKnight";
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

class Installed : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/pk-install-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    scratch_ = name;
    const char* binary = std::getenv("PK_BINARY");
    ASSERT_NE(binary, nullptr) << "PK_BINARY (ctest sets it)";
    build_ = fs::path(binary).parent_path();
  }
  void TearDown() override {
    if (!scratch_.empty()) fs::remove_all(scratch_);
  }

  struct Result {
    int status;
    std::string output;  // standard output and error together
  };

  Result run(const std::string& command) const {
    const fs::path out = scratch_ / "command-output.txt";
    const int raw = std::system((command + " >" + quoted(out) + " 2>&1").c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out)};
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
    for (const char* section : {"NAME", "SYNOPSIS", "OPTIONS", "CONTROLS", "KEYBOARD SCRIPTS",
                                "FILES", "EXIT STATUS", "kpright", "255"}) {
      EXPECT_NE(man.output.find(section), std::string::npos) << section;
    }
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

    const fs::path metainfo =
        prefix / "share" / "metainfo" / (std::string(kAppId) + ".metainfo.xml");
    const Result appstream = run("appstreamcli validate --no-net --strict " + quoted(metainfo));
    EXPECT_EQ(appstream.status, 0) << appstream.output;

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
