// The window on small desktops, with and without a window manager: the first window fits the
// screen (an asked scale too large for it is made smaller), and full screen and back show the
// picture laid out for the size the window really has, compared pixel for pixel with the
// headless capture put through the same layout and sharp scale. The looks are compared the
// same way, and the host's messages are drawn over the picture only, never into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host_message.h"
#include "pause_overlay.h"
#include "player/sharp_scaler.h"
#include "player/window_layout.h"
#include "xvfb_session.h"

namespace {

using namespace vpc::testing;
using vpc::PixelSize;

struct Place {
  int x, y, w, h;
};

// What the window shows at `size` in `look`: black bars and the picture scaled as the software
// path does, its scanlines darkened.
RgbImage expected_window(const RgbImage& title, PixelSize size, vpc::Look look = vpc::Look::sharp) {
  std::array<uint32_t, kVideoMemoryBytes> picture{};
  for (size_t i = 0; i < picture.size(); ++i) {
    picture[i] = 0xFF000000u | uint32_t{title.rgb[3 * i]} << 16 |
                 uint32_t{title.rgb[3 * i + 1]} << 8 | title.rgb[3 * i + 2];
  }
  const vpc::ScreenLayout layout = vpc::screen_layout(size, true, 8192, look);
  const vpc::PixelRect& rect = layout.picture;
  std::vector<uint32_t> scaled(static_cast<size_t>(rect.w) * rect.h);
  vpc::SharpScaler scaler;
  scaler.scale(std::span<const uint32_t, kVideoMemoryBytes>(picture), {rect.w, rect.h},
               layout.upscale_x, layout.upscale_y, scaled.data(), rect.w);
  RgbImage image{size.w, size.h, std::vector<uint8_t>(3 * static_cast<size_t>(size.w) * size.h)};
  for (int y = 0; y < rect.h; ++y) {
    for (int x = 0; x < rect.w; ++x) {
      uint32_t colour = scaled[static_cast<size_t>(y) * rect.w + x];
      if (layout.scanlines && vpc::is_scanline(y, layout.upscale_y)) {
        colour = vpc::darken_scanline(colour);
      }
      uint8_t* out = &image.rgb[3 * (static_cast<size_t>(y + rect.y) * size.w + x + rect.x)];
      out[0] = colour >> 16 & 0xFF;
      out[1] = colour >> 8 & 0xFF;
      out[2] = colour & 0xFF;
    }
  }
  return image;
}

class DesktopFitXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!find_on_path("Xvfb") || !find_on_path("xdotool") || !find_on_path("evilwm")) {
      GTEST_SKIP() << "Xvfb, xdotool or evilwm is not installed";
    }
    binary_ = env_or_empty("PK_BINARY");
    data_ = env_or_empty("PK_DATA_DIR");
    ASSERT_TRUE(fs::exists(binary_)) << "PK_BINARY: " << binary_;
  }

  fs::path path(const std::string& name) const { return folder_.path() / name; }

  std::vector<std::string> x_env() const {
    // The software renderer, as the window's own choice is under Xvfb, asked for by name so
    // that no OpenGL driver is loaded under the sanitizers.
    return environment_with(
        {"DISPLAY=" + server_->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
         "SDL_RENDER_DRIVER=software", "XDG_CONFIG_HOME=" + path("config").string(),
         "HOME=" + folder_.path().string(), "XDG_DATA_HOME=" + path("data").string()});
  }

  // The window's place once it is `w` x `h`; nothing if it never is.
  std::optional<Place> window_of_size(int w, int h) const {
    const Clock::time_point deadline = Clock::now() + 8s;
    std::optional<Place> place;
    while (Clock::now() < deadline) {
      place = window_place();
      if (place && place->w == w && place->h == h) return place;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  std::optional<Place> window_place() const {
    if (run({"xwininfo", "-name", "Palette Knight"}, x_env(), path("xwininfo.txt"), 5000ms) != 0) {
      return std::nullopt;
    }
    const std::string report = read_text(path("xwininfo.txt"));
    const auto field = [&](const std::string& label) {
      const size_t at = report.find(label);
      return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + label.size());
    };
    const Place place{field("Absolute upper-left X:"), field("Absolute upper-left Y:"),
                      field("Width:"), field("Height:")};
    if (place.w <= 0 || place.h <= 0) return std::nullopt;
    return place;
  }

  // The window's pixels once two screenshots a moment apart agree.
  std::optional<RgbImage> settled_pixels(const Place& place) const {
    std::optional<RgbImage> previous;
    for (int tries = 0; tries < 20; ++tries) {
      std::this_thread::sleep_for(200ms);
      const fs::path shot = path("screen.png");
      fs::remove(shot);
      if (run({"import", "-window", "root", "PNG24:" + shot.string()}, x_env(),
              path("import.log")) != 0) {
        continue;
      }
      const std::optional<RgbImage> root = read_png(shot);
      if (!root || place.x < 0 || place.y < 0 || place.x + place.w > root->width ||
          place.y + place.h > root->height) {
        continue;
      }
      RgbImage shown = root->crop(place.x, place.y, place.w, place.h);
      if (previous && previous->rgb == shown.rgb) return shown;
      previous = std::move(shown);
    }
    return std::nullopt;
  }

  // Whether the window comes to show `expected` within a few seconds: a key or a change of size
  // is taken at the next refresh, and a window manager may map or move the window a moment
  // late, so its place is asked for again each time.
  bool comes_to_show(const RgbImage& expected) const {
    for (int tries = 0; tries < 5; ++tries) {
      const std::optional<Place> place = window_of_size(expected.width, expected.height);
      const std::optional<RgbImage> shown = place ? settled_pixels(*place) : std::nullopt;
      if (shown && shown->rgb == expected.rgb) return true;
    }
    return false;
  }

  bool press(const std::string& key) const {
    return run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Palette Knight",
                "windowfocus", "--sync", "key", key},
               x_env(), path("xdotool.log"), 15000ms) == 0;
  }

  bool start_window_manager() {
    window_manager_ = start_evilwm(x_env(), folder_.path());
    return window_manager_ != nullptr;
  }

  TempFolder folder_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<Child> window_manager_;
  std::string binary_;
  std::string data_;
};

TEST_F(DesktopFitXvfb, TheFirstWindowFitsAndFullScreenIsLaidOutForTheRealSize) {
  const std::optional<RgbImage> title = headless_title(binary_, data_, folder_.path());
  ASSERT_TRUE(title) << read_text(path("headless.log"));
  struct Case {
    const char* screen;
    PixelSize screen_size;
    bool window_manager;
    std::vector<std::string> args;
    PixelSize window;
  };
  const Case cases[] = {
      // No scale asked for: the largest that fits with room for a frame.
      {"1024x768", {1024, 768}, false, {}, {960, 720}},
      // Asked for more than the screen holds: the largest that fits the screen.
      {"1366x768", {1366, 768}, true, {"--scale", "5"}, {960, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (c.window_manager ? " with evilwm" : " bare"));
    window_manager_.reset();
    server_ = std::make_unique<XvfbServer>(folder_.path(), c.screen);
    ASSERT_TRUE(server_->answers()) << read_text(path("xvfb.log"));
    if (c.window_manager) {
      ASSERT_TRUE(start_window_manager()) << read_text(path("evilwm.log"));
    }
    fs::remove_all(path("config"));
    fs::create_directories(path("config/palette-knight"));
    std::ofstream(path("config/palette-knight/settings.ini")) << "[window]\nkeys_hint = no\n";
    std::vector<std::string> args = {binary_, "--data", data_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child game(args, x_env(), path("game.log"));
    ASSERT_TRUE(game.started());

    const std::optional<Place> first = window_of_size(c.window.w, c.window.h);
    ASSERT_TRUE(first) << read_text(path("xwininfo.txt")) << read_text(path("game.log"));
    EXPECT_GE(first->x, 0);
    EXPECT_GE(first->y, 0);
    EXPECT_LE(first->x + first->w, c.screen_size.w);
    EXPECT_LE(first->y + first->h, c.screen_size.h);
    EXPECT_TRUE(comes_to_show(expected_window(*title, c.window))) << "windowed";

    ASSERT_TRUE(press("F11")) << read_text(path("xdotool.log"));
    const std::optional<Place> full = window_of_size(c.screen_size.w, c.screen_size.h);
    ASSERT_TRUE(full) << read_text(path("xwininfo.txt"));
    EXPECT_EQ(full->x, 0);
    EXPECT_EQ(full->y, 0);
    EXPECT_TRUE(comes_to_show(expected_window(*title, c.screen_size))) << "full screen";

    // Back: the window's own size again, the picture not paused.
    ASSERT_TRUE(press("F11")) << read_text(path("xdotool.log"));
    const std::optional<Place> back = window_of_size(c.window.w, c.window.h);
    ASSERT_TRUE(back) << read_text(path("xwininfo.txt"));
    EXPECT_TRUE(comes_to_show(expected_window(*title, c.window))) << "back";
    game.terminate();
    EXPECT_EQ(game.wait_for(10000ms), 143) << read_text(path("game.log"));
  }
}

// Each look in a 960x720 window against its reference, reached with F10 from the settings'
// sharp. Pixel-perfect is also checked straight against the game's picture (every pixel of a
// 3x3 cell is its pixel), on the screen and in the window-size copy F12 writes.
TEST_F(DesktopFitXvfb, EachLookShowsItsReferenceOnScreenAndInTheWindowCopy) {
  const std::optional<RgbImage> title = headless_title(binary_, data_, folder_.path());
  ASSERT_TRUE(title) << read_text(path("headless.log"));
  server_ = std::make_unique<XvfbServer>(folder_.path(), "1024x768");
  ASSERT_TRUE(server_->answers()) << read_text(path("xvfb.log"));
  fs::create_directories(path("config/palette-knight"));
  const fs::path shots = path("shots");
  fs::create_directories(shots);
  std::ofstream(path("config/palette-knight/settings.ini"))
      << "[window]\nlook = sharp\nkeys_hint = no\n[screenshots]\nwindow_size = yes\nfolder = "
      << shots.string() << "\n";
  Child game({binary_, "--data", data_, "--scale", "3"}, x_env(), path("game.log"));
  ASSERT_TRUE(game.started());
  const std::optional<Place> place = window_of_size(960, 720);
  ASSERT_TRUE(place) << read_text(path("game.log"));

  const auto each_cell_is_its_pixel = [&](const RgbImage& image, int x0, int y0) {
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 960; ++x) {
        const uint8_t* shown = &image.rgb[3 * (static_cast<size_t>(y + y0) * image.width + x + x0)];
        const uint8_t* game_pixel = &title->rgb[3 * (static_cast<size_t>(y / 3) * 320 + x / 3)];
        if (!std::equal(shown, shown + 3, game_pixel)) return false;
      }
    }
    return true;
  };
  const vpc::Look looks[] = {vpc::Look::sharp, vpc::Look::pixel_perfect, vpc::Look::crt};
  for (const vpc::Look look : looks) {
    SCOPED_TRACE(vpc::look_name(look));
    if (look != vpc::Look::sharp) {
      ASSERT_TRUE(press("F10")) << read_text(path("xdotool.log"));
    }
    EXPECT_TRUE(comes_to_show(expected_window(*title, {960, 720}, look)));
    if (look == vpc::Look::pixel_perfect) {
      const std::optional<RgbImage> shown = settled_pixels(*place);
      ASSERT_TRUE(shown);
      EXPECT_TRUE(each_cell_is_its_pixel(*shown, 0, 60));
    }
  }
  EXPECT_NE(read_text(path("config/palette-knight/settings.ini")).find("look = crt"),
            std::string::npos)
      << "the look changed in play is saved";

  // Back to pixel-perfect (through sharp), then F12: the window-size copy is the picture's
  // 960x600 rectangle, each cell its pixel.
  ASSERT_TRUE(press("F10"));
  ASSERT_TRUE(press("F10"));
  ASSERT_TRUE(press("F12"));
  std::optional<RgbImage> copy;
  for (const Clock::time_point until = Clock::now() + 5s; !copy && Clock::now() < until;) {
    std::this_thread::sleep_for(100ms);
    for (const auto& entry : fs::directory_iterator(shots)) {
      if (entry.path().filename().string().find("window") != std::string::npos) {
        copy = read_png(entry.path());
      }
    }
  }
  ASSERT_TRUE(copy) << read_text(path("game.log"));
  ASSERT_EQ(copy->width, 960);
  ASSERT_EQ(copy->height, 600);
  EXPECT_TRUE(each_cell_is_its_pixel(*copy, 0, 0));
  game.terminate();
  EXPECT_EQ(game.wait_for(10000ms), 143) << read_text(path("game.log"));
}

// Whether `shown` is `expected` with the message box of `text` over it: outside the box equal,
// its letters white, the rest of the box the picture darkened.
bool is_picture_with_message(const RgbImage& shown, const RgbImage& expected,
                             std::string_view text) {
  if (shown.width != expected.width || shown.height != expected.height) return false;
  const vpc::MessageMarks marks = vpc::message_marks({0, 0, shown.width, shown.height}, text);
  std::vector<bool> lit(static_cast<size_t>(shown.width) * shown.height);
  for (const SDL_Rect& cell : marks.cells) {
    for (int y = cell.y; y < cell.y + cell.h; ++y) {
      for (int x = cell.x; x < cell.x + cell.w; ++x)
        lit[static_cast<size_t>(y) * shown.width + x] = true;
    }
  }
  const SDL_Rect& box = marks.box;
  bool darkened = false;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      const size_t at = static_cast<size_t>(y) * shown.width + x;
      const uint8_t* s = &shown.rgb[3 * at];
      const uint8_t* e = &expected.rgb[3 * at];
      const bool in_box = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
      if (!in_box) {
        if (!std::equal(s, s + 3, e)) return false;
      } else if (lit[at]) {
        if (s[0] != 255 || s[1] != 255 || s[2] != 255) return false;
      } else {
        if (s[0] > e[0] || s[1] > e[1] || s[2] > e[2]) return false;
        darkened = darkened || !std::equal(s, s + 3, e);
      }
    }
  }
  return darkened;
}

// The first start shows the keys' hint, and the settings then say it was shown; a volume key
// puts its level in its place; each message goes after its time, and a screenshot taken while
// one is up holds the game's picture alone.
TEST_F(DesktopFitXvfb, MessagesAreDrawnOverThePictureForAMoment) {
  const std::optional<RgbImage> title = headless_title(binary_, data_, folder_.path());
  ASSERT_TRUE(title) << read_text(path("headless.log"));
  server_ = std::make_unique<XvfbServer>(folder_.path(), "1024x768");
  ASSERT_TRUE(server_->answers()) << read_text(path("xvfb.log"));
  const fs::path shots = path("shots");
  fs::create_directories(shots);
  fs::create_directories(path("config/palette-knight"));
  const fs::path settings = path("config/palette-knight/settings.ini");
  std::ofstream(settings) << "[screenshots]\nfolder = " << shots.string() << "\n";
  Child game({binary_, "--data", data_, "--scale", "1", "--no-aspect"}, x_env(), path("game.log"));
  ASSERT_TRUE(game.started());
  const std::optional<Place> place = window_of_size(320, 200);
  ASSERT_TRUE(place) << read_text(path("game.log"));
  const auto shows = [&](std::string_view text) {
    const std::optional<RgbImage> shown = settled_pixels(*place);
    if (!shown) return false;
    return text.empty() ? shown->rgb == title->rgb : is_picture_with_message(*shown, *title, text);
  };
  EXPECT_TRUE(shows(vpc::kKeysHint));
  EXPECT_NE(read_text(settings).find("keys_hint = no"), std::string::npos) << read_text(settings);

  ASSERT_TRUE(press("minus"));
  EXPECT_TRUE(shows("Volume 90%"));
  ASSERT_TRUE(press("F12"));
  EXPECT_TRUE(shows("Saved palette-knight-0000.png")) << read_text(path("game.log"));
  const std::optional<RgbImage> shot = read_png(shots / "palette-knight-0000.png");
  ASSERT_TRUE(shot);
  EXPECT_TRUE(shot->rgb == title->rgb) << "the message is never in the game's picture";
  std::this_thread::sleep_for(vpc::HostMessage::kShown);
  EXPECT_TRUE(shows("")) << "the message is gone after its time";
  game.terminate();
  EXPECT_EQ(game.wait_for(10000ms), 143) << read_text(path("game.log"));
}

}  // namespace
