// RetroArch itself loads the core under an X server of the test's own and runs it for 300
// frames: the screenshot it takes at the end shows the title as the headless program captures
// it. Without RetroArch (Debian's retroarch) the test is skipped. Under the sanitizers the
// instrumented core needs their runtimes loaded first: RetroArch is started with the ones this
// test program runs with preloaded, its own leaks not looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "frontend.h"
#include "support/address_sanitizer.h"
#include "window/xvfb_session.h"

namespace pk_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment entries that make another program load this one's sanitizer runtimes
// first (none in a plain build).
std::vector<std::string> sanitizer_preload() {
#ifdef PK_ADDRESS_SANITIZER
  // The address sanitizer's runtime must come first.
  std::string runtimes[2];
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const size_t at = line.find('/');
    if (at == std::string::npos) continue;
    const std::string name = fs::path(line.substr(at)).filename().string();
    if (name.rfind("libasan.so", 0) == 0) runtimes[0] = line.substr(at);
    if (name.rfind("libubsan.so", 0) == 0) runtimes[1] = line.substr(at);
  }
  return {"LD_PRELOAD=" + runtimes[0] + (runtimes[1].empty() ? "" : ":" + runtimes[1]),
          "ASAN_OPTIONS=detect_leaks=0"};
#else
  return {};
#endif
}

TEST(RetroArch, RunsTheCoreAndItsScreenshotShowsTheTitle) {
  const std::optional<fs::path> retroarch = vpc::testing::find_on_path("retroarch");
  if (!retroarch) GTEST_SKIP() << "RetroArch is not installed (Debian's retroarch)";
  vpc::testing::TempFolder folder;
  const fs::path dir = folder.path();
  const std::optional<vpc::testing::RgbImage> title = vpc::testing::headless_title(
      vpc::testing::env_or_empty("PK_BINARY"), vpc::testing::env_or_empty("PK_DATA_DIR"), dir);
  ASSERT_TRUE(title.has_value());
  vpc::testing::XvfbServer xvfb(dir, "1024x768");
  ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";

  // A configuration of its own: no sound device, no pad, nothing written back, the core's
  // info file from the build; the system folder is empty, so the core reads the data beside it.
  const fs::path config = dir / "retroarch.cfg";
  std::ofstream(config) << "video_driver = \"gl\"\n"
                        << "audio_driver = \"null\"\n"
                        << "input_joypad_driver = \"null\"\n"
                        << "config_save_on_exit = \"false\"\n"
                        << "suspend_screensaver_enable = \"false\"\n"
                        << "pause_nonactive = \"false\"\n"
                        << "video_fullscreen = \"false\"\n"
                        << "libretro_info_path = \"" << core_path().parent_path().string() << "\"\n"
                        << "system_directory = \"" << (dir / "system").string() << "\"\n"
                        << "savefile_directory = \"" << dir.string() << "\"\n"
                        << "savestate_directory = \"" << dir.string() << "\"\n"
                        << "screenshot_directory = \"" << dir.string() << "\"\n";
  fs::create_directories(dir / "system");
  const fs::path shot = dir / "shot.png";
  std::vector<std::string> argv{retroarch->string(),    "--verbose",  "-c",
                                config.string(),        "-L",         core_path().string(),
                                "--max-frames",         "300",        "--max-frames-ss",
                                "--max-frames-ss-path", shot.string()};
  // Its GameMode client aborts the program when there is no session bus to ask.
  if (const auto session = vpc::testing::find_on_path("dbus-run-session"))
    argv.insert(argv.begin(), {session->string(), "--"});
  std::vector<std::string> environment = {"DISPLAY=" + xvfb.display(), "WAYLAND_DISPLAY"};
  for (const std::string& entry : sanitizer_preload()) environment.push_back(entry);
  const std::optional<int> status = vpc::testing::run(
      argv, vpc::testing::environment_with(environment), dir / "retroarch.log", 60s);
  const std::string log = vpc::testing::read_text(dir / "retroarch.log");
  ASSERT_EQ(status, 0) << log;
  EXPECT_NE(log.find("palette-knight: the game's data:"), std::string::npos) << log;

  const std::optional<vpc::testing::RgbImage> screenshot = vpc::testing::read_png(shot);
  ASSERT_TRUE(screenshot.has_value()) << log;
  ASSERT_GE(screenshot->width, kWidth);
  ASSERT_GE(screenshot->height, kHeight);
  // Each of the picture's pixels at its centre in the screenshot, which it fills.
  int alike = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int sx = (2 * x + 1) * screenshot->width / (2 * kWidth);
      const int sy = (2 * y + 1) * screenshot->height / (2 * kHeight);
      const uint8_t* got = &screenshot->rgb[3 * (static_cast<size_t>(sy) * screenshot->width + sx)];
      const uint8_t* want = &title->rgb[3 * (static_cast<size_t>(y) * kWidth + x)];
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(got[c] - want[c]) <= 8;
      alike += near;
    }
  }
  EXPECT_GE(alike, kWidth * kHeight * 97 / 100) << "of " << kWidth * kHeight << " pixels";
}

}  // namespace
}  // namespace pk_test
