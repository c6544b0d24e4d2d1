// retro-gtk, the libretro library of GNOME's games front-end, runs the core in its own runner
// process (tests/libretro/retro_gtk_run.py drives it): the title is the headless program's,
// picture for picture; the core says 70 frames a second, 320x200 at 4:3 and open states; and a
// state saved and loaded through retro-gtk in a stage gives the same frames again. Without
// retro-gtk's Python bindings (Debian's gir1.2-retro-1 and python3-gi) the test is skipped.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "frontend.h"
#include "support/address_sanitizer.h"
#include "window/xvfb_session.h"

namespace pk_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kNotInstalled = 77;

TEST(RetroGtk, RunsTheCoreAndAStateLoadedGivesTheSameFramesAgain) {
#ifdef PK_ADDRESS_SANITIZER
  GTEST_SKIP() << "an instrumented core needs the sanitizers' runtimes loaded first, and "
                  "retro-gtk with them preloaded does not come up (it hangs)";
#endif
  vpc::testing::TempFolder folder;
  const fs::path dir = folder.path();
  const std::string data = vpc::testing::env_or_empty("PK_DATA_DIR");
  const std::optional<vpc::testing::RgbImage> title =
      vpc::testing::headless_title(vpc::testing::env_or_empty("PK_BINARY"), data, dir);
  ASSERT_TRUE(title.has_value());
  fs::create_directories(dir / "system");
  fs::create_directories(dir / "out");
  const fs::path script =
      fs::path(vpc::testing::env_or_empty("PK_SOURCE_DIR")) / "tests/libretro/retro_gtk_run.py";
  const std::optional<int> status = vpc::testing::run(
      {"/usr/bin/python3", script.string(), core_path().string(), data + "/logo.pcx",
       (dir / "system").string(), (dir / "out").string()},
      vpc::testing::environment_with({"DISPLAY", "WAYLAND_DISPLAY"}), dir / "retro-gtk.log", 60s);
  const std::string log = vpc::testing::read_text(dir / "retro-gtk.log");
  if (status == kNotInstalled) GTEST_SKIP() << "retro-gtk is not installed (gir1.2-retro-1)";
  ASSERT_EQ(status, 0) << log;

  std::ifstream run(dir / "out" / "run.txt");
  double fps = 0, aspect = 0;
  int states = 0, width = 0, height = 0;
  run >> fps >> states >> width >> height >> aspect;
  EXPECT_DOUBLE_EQ(fps, 70.0);
  EXPECT_EQ(states, 1);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_NEAR(aspect, 4.0 / 3.0, 1e-3);
  std::vector<std::string> first, again;
  std::string line;
  std::getline(run, line);
  while (std::getline(run, line) && !line.empty()) first.push_back(line);
  while (std::getline(run, line)) again.push_back(line);
  ASSERT_EQ(first.size(), 100u) << log;
  EXPECT_EQ(again, first);
  EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 10u)
      << "the knight walks in those frames";

  std::ifstream shown(dir / "out" / "title.rgb", std::ios::binary);
  const std::vector<uint8_t> rgb{std::istreambuf_iterator<char>(shown),
                                 std::istreambuf_iterator<char>()};
  EXPECT_TRUE(rgb == title->rgb) << "the title as retro-gtk shows it, " << rgb.size() << " bytes";
}

}  // namespace
}  // namespace pk_test
