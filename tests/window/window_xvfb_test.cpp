// The real window on a virtual X server: the game's title picture, shown while it waits for its
// key, must be on the screen pixel for pixel as the headless run captures it; the window has
// the size asked for, and ending the process (as closing the window does) leaves status 255.
// The window's own choice of renderer (under Xvfb, where OpenGL is Mesa's llvmpipe, its software
// path), and SDL's software and OpenGL renderers asked for by name, are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/address_sanitizer.h"
#include "xvfb_session.h"

namespace {

using namespace vpc::testing;

// The number after "label" in xwininfo's report.
std::optional<int> xwininfo_field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(report.c_str() + at + label.size());
}

struct WindowPlace {
  int x, y, w, h;
};

// The renderer SDL is asked for; empty for its own choice.
class XvfbWindow : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!find_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
#ifdef PK_ADDRESS_SANITIZER
    // Mesa's driver is unloaded when SDL closes the display, before the leak check at exit,
    // so its leaks no longer carry its library's name and cannot be suppressed by it. The
    // window's own choice opens OpenGL too, to read which driver it is.
    if (GetParam() != "software") GTEST_SKIP() << "OpenGL through Mesa is not leak-checkable";
#endif
    binary_ = env_or_empty("PK_BINARY");
    data_ = env_or_empty("PK_DATA_DIR");
    ASSERT_TRUE(fs::exists(binary_)) << "PK_BINARY: " << binary_;
    ASSERT_TRUE(fs::exists(fs::path(data_) / "logo.pcx")) << "PK_DATA_DIR: " << data_;
    folder_ = std::make_unique<TempFolder>();
    dir_ = folder_->path();
    fs::create_directories(dir_ / "config/palette-knight");
    std::ofstream(dir_ / "config/palette-knight/settings.ini") << "[window]\nkeys_hint = no\n";
  }

  void TearDown() override {
    server_.reset();
    folder_.reset();
  }

  // Starts the X server; empty when it does not start.
  std::string start_server() {
    server_ = std::make_unique<XvfbServer>(dir_);
    return server_->display();
  }

  bool server_answers(const std::string& /*display*/) const {
    return server_ && server_->answers();
  }

  std::vector<std::string> x_env(const std::string& display) const {
    // Settings of the test's own, without the keys' hint over the picture.
    std::vector<std::string> overrides = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                          "SDL_AUDIODRIVER=dummy",
                                          "XDG_CONFIG_HOME=" + (dir_ / "config").string()};
    // The window keeps SDL's software renderer off OpenGL itself: a player's setting is left out.
    overrides.push_back("SDL_FRAMEBUFFER_ACCELERATION");
    overrides.push_back(GetParam().empty() ? "SDL_RENDER_DRIVER"
                                           : "SDL_RENDER_DRIVER=" + GetParam());
    return environment_with(overrides);
  }

  std::optional<WindowPlace> find_window(const std::string& display) const {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      const fs::path out = dir_ / "xwininfo.txt";
      if (run({"xwininfo", "-display", display, "-name", "Palette Knight"}, x_env(display), out,
              5000ms) == 0) {
        const std::string report = read_text(out);
        const auto x = xwininfo_field(report, "Absolute upper-left X:");
        const auto y = xwininfo_field(report, "Absolute upper-left Y:");
        const auto w = xwininfo_field(report, "Width:");
        const auto h = xwininfo_field(report, "Height:");
        if (x && y && w && h) return WindowPlace{*x, *y, *w, *h};
      }
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }

  std::optional<RgbImage> screenshot(const std::string& display, const WindowPlace& place) const {
    const fs::path shot = dir_ / "screen.png";
    fs::remove(shot);
    if (run({"import", "-display", display, "-window", "root", "PNG24:" + shot.string()},
            x_env(display), dir_ / "import.log") != 0) {
      return std::nullopt;
    }
    const std::optional<RgbImage> root = read_png(shot);
    if (!root || place.x + place.w > root->width || place.y + place.h > root->height) {
      return std::nullopt;
    }
    return root->crop(place.x, place.y, place.w, place.h);
  }

  std::string binary_;
  std::string data_;
  std::unique_ptr<TempFolder> folder_;
  fs::path dir_;
  std::unique_ptr<XvfbServer> server_;
};

TEST_P(XvfbWindow, ShowsTheTitleExactlyAsTheHeadlessCaptureAndQuitsCleanly) {
  const std::optional<RgbImage> expected = headless_title(binary_, data_, dir_);
  ASSERT_TRUE(expected) << "no headless capture: " << read_text(dir_ / "headless.log");
  ASSERT_EQ(expected->width, 320);
  ASSERT_NE(std::count(expected->rgb.begin(), expected->rgb.end(), expected->rgb[0]),
            static_cast<ptrdiff_t>(expected->rgb.size()))
      << "the capture is one flat colour, not the title";

  const std::string display = start_server();
  ASSERT_FALSE(display.empty()) << read_text(dir_ / "xvfb.log");
  ASSERT_TRUE(server_answers(display)) << read_text(dir_ / "xvfb.log");
  Child game({binary_, "--data", data_, "--scale", "1", "--no-aspect"}, x_env(display),
             dir_ / "game.log");
  ASSERT_TRUE(game.started());
  const std::optional<WindowPlace> place = find_window(display);
  ASSERT_TRUE(place) << read_text(dir_ / "game.log") << read_text(dir_ / "xvfb.log");
  EXPECT_EQ(place->w, 320);
  EXPECT_EQ(place->h, 200);
  // The helm icon, as the window manager reads it. The window may be mapped a moment before
  // its icon is set, so the property is asked for again until it is there.
  bool has_icon = false;
  for (const Clock::time_point until = Clock::now() + 5s; !has_icon && Clock::now() < until;) {
    run({"xprop", "-display", display, "-name", "Palette Knight", "_NET_WM_ICON"}, x_env(display),
        dir_ / "xprop.txt", 5000ms);
    has_icon = read_text(dir_ / "xprop.txt").find("Icon (64 x 64)") != std::string::npos;
    if (!has_icon) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(has_icon) << read_text(dir_ / "xprop.txt").substr(0, 200);
  // The class the desktop entry's StartupWMClass names, whatever the program file is called.
  run({"xprop", "-display", display, "-name", "Palette Knight", "WM_CLASS"}, x_env(display),
      dir_ / "wm_class.txt", 5000ms);
  EXPECT_NE(read_text(dir_ / "wm_class.txt").find("\"palette-knight\", \"palette-knight\""),
            std::string::npos)
      << read_text(dir_ / "wm_class.txt");

  // The title stays up while the game waits for its key: two equal screenshots in a row.
  std::optional<RgbImage> shown;
  std::optional<RgbImage> previous;
  const Clock::time_point deadline = Clock::now() + 15s;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(500ms);
    shown = screenshot(display, *place);
    if (shown && previous && shown->rgb == previous->rgb) break;
    previous = shown;
  }
  ASSERT_TRUE(shown) << "no screenshot";
  EXPECT_EQ(shown->width, expected->width);
  EXPECT_EQ(shown->height, expected->height);
  EXPECT_TRUE(shown->rgb == expected->rgb) << "the window's picture differs from the capture";

  // SIGTERM stops the run at its next refresh, the window closed as at any end: 128 + 15.
  game.terminate();
  EXPECT_EQ(game.wait_for(10000ms), 143) << read_text(dir_ / "game.log");
  EXPECT_NE(read_text(dir_ / "game.log").find("palette-knight: stopped by SIGTERM\n"),
            std::string::npos)
      << read_text(dir_ / "game.log");
}

INSTANTIATE_TEST_SUITE_P(Renderers, XvfbWindow, ::testing::Values("", "software", "opengl"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("Default") : info.param;
                         });

}  // namespace
