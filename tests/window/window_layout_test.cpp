// Where the picture goes in windows of several sizes, with and without aspect correction, and
// the whole factors of the sharp stage before the smooth scale.
#include <gtest/gtest.h>

#include <string>

#include "player/window_layout.h"

namespace vpc {
namespace {

struct LayoutCase {
  PixelSize window;
  bool aspect;
  int max_texture;
  ScreenLayout expected;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.window.w << "x" << c.window.h << (c.aspect ? " aspect" : " square") << " max "
      << c.max_texture;
}

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FitsLetterboxesAndPicksWholeFactors) {
  const LayoutCase& c = GetParam();
  const ScreenLayout got = screen_layout(c.window, c.aspect, c.max_texture);
  const PixelRect& p = got.picture;
  EXPECT_EQ(got, c.expected) << "got " << p.x << "," << p.y << " " << p.w << "x" << p.h << " up "
                             << got.upscale_x << "x" << got.upscale_y;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Layout,
    testing::Values(
        // The default windows: 4:3 needs a smooth vertical step (200*4 down to 720), 8:5 none.
        LayoutCase{{960, 720}, true, 8192, {{0, 0, 960, 720}, 3, 4}},
        LayoutCase{{960, 600}, false, 8192, {{0, 0, 960, 600}, 3, 3}},
        LayoutCase{{320, 200}, false, 8192, {{0, 0, 320, 200}, 1, 1}},
        LayoutCase{{320, 240}, true, 8192, {{0, 0, 320, 240}, 1, 2}},
        // Wide screens: bars left and right.
        LayoutCase{{1920, 1080}, true, 8192, {{240, 0, 1440, 1080}, 5, 6}},
        LayoutCase{{1920, 1080}, false, 8192, {{96, 0, 1728, 1080}, 6, 6}},
        // Tall windows: bars above and below, the odd pixel below.
        LayoutCase{{1000, 700}, false, 8192, {{0, 37, 1000, 625}, 4, 4}},
        LayoutCase{{640, 1000}, true, 8192, {{0, 260, 640, 480}, 2, 3}},
        // A height that is not a whole ratio step rounds to the nearest pixel.
        LayoutCase{{1001, 2000}, true, 8192, {{0, 624, 1001, 751}, 4, 4}},
        // A minimised window shows nothing.
        LayoutCase{{0, 0}, true, 8192, {{0, 0, 0, 0}, 1, 1}},
        // The sharp stage stays within the largest texture the renderer takes.
        LayoutCase{{4000, 3000}, true, 2048, {{0, 0, 4000, 3000}, 6, 10}},
        LayoutCase{{4000, 3000}, true, 100, {{0, 0, 4000, 3000}, 1, 1}}));

// The pixel-perfect and CRT looks: whole factors (both ways, or down), centred with bars; a
// window too small for one whole multiple gets the sharp look.
TEST(LookLayout, WholeFactorsCentredWithBars) {
  struct Case {
    const char* what;
    PixelSize window;
    bool aspect;
    Look look;
    ScreenLayout expected;
  };
  const Case cases[] = {
      {"pixel-perfect, exact 4:3 at 5 by 6",
       {1600, 1200},
       true,
       Look::pixel_perfect,
       {{0, 0, 1600, 1200}, 5, 6}},
      {"pixel-perfect, exact 4:3 with bars",
       {1920, 1200},
       true,
       Look::pixel_perfect,
       {{160, 0, 1600, 1200}, 5, 6}},
      {"pixel-perfect, no room for 5 by 6",
       {1920, 1080},
       true,
       Look::pixel_perfect,
       {{160, 40, 1600, 1000}, 5, 5}},
      {"pixel-perfect, more down than across",
       {1280, 1024},
       true,
       Look::pixel_perfect,
       {{0, 12, 1280, 1000}, 4, 5}},
      {"pixel-perfect, the default window",
       {960, 720},
       true,
       Look::pixel_perfect,
       {{0, 60, 960, 600}, 3, 3}},
      {"pixel-perfect, square pixels",
       {960, 600},
       false,
       Look::pixel_perfect,
       {{0, 0, 960, 600}, 3, 3}},
      {"crt, the default window", {960, 720}, true, Look::crt, {{80, 60, 800, 600}, 3, 3, true}},
      {"crt, 1280x1024", {1280, 1024}, true, Look::crt, {{106, 112, 1067, 800}, 4, 4, true}},
      {"crt, square pixels", {960, 600}, false, Look::crt, {{0, 0, 960, 600}, 3, 3, true}},
      {"crt, one row a row: no scanlines",
       {320, 200},
       false,
       Look::crt,
       {{0, 0, 320, 200}, 1, 1, false}},
  };
  for (const Case& c : cases) {
    const ScreenLayout got = screen_layout(c.window, c.aspect, 8192, c.look);
    const PixelRect& p = got.picture;
    EXPECT_EQ(got, c.expected) << c.what << ": got " << p.x << "," << p.y << " " << p.w << "x"
                               << p.h << " up " << got.upscale_x << "x" << got.upscale_y;
  }
  for (const Look look : {Look::pixel_perfect, Look::crt}) {
    EXPECT_EQ(screen_layout({300, 150}, true, 8192, look), screen_layout({300, 150}, true, 8192))
        << look_name(look);
  }
}

TEST(LookLayout, ScanlinesAreTheLowerHalfOfEachRowAtHalfLevel) {
  const auto dark_rows = [](int factor) {
    std::string rows;
    for (int y = 0; y < 2 * factor; ++y) rows += is_scanline(y, factor) ? '-' : '#';
    return rows;
  };
  EXPECT_EQ(dark_rows(1), "##");
  EXPECT_EQ(dark_rows(2), "#-#-");
  EXPECT_EQ(dark_rows(3), "##-##-");
  EXPECT_EQ(dark_rows(4), "##--##--");
  EXPECT_EQ(darken_scanline(0xFFFF8001u), 0xFF7F4000u);
  EXPECT_EQ(darken_scanline(0xFF000000u), 0xFF000000u);
}

TEST(InitialWindowSize, IsTheScaleTimesTheShownShape) {
  EXPECT_EQ(initial_window_size(3, true), (PixelSize{960, 720}));
  EXPECT_EQ(initial_window_size(3, false), (PixelSize{960, 600}));
  EXPECT_EQ(initial_window_size(1, false), (PixelSize{320, 200}));
  EXPECT_EQ(initial_window_size(2, true), (PixelSize{640, 480}));
}

// The first window on desktops of several sizes: fitted to the usable area with room for a
// frame when no scale is asked for, and an asked scale only ever made smaller, to the display.
TEST(InitialScale, FitsTheDesktopAndNeverExceedsTheDisplay) {
  struct Case {
    const char* desktop;
    int asked;
    PixelSize usable;
    PixelSize display;
    bool aspect;
    int scale;
  };
  const Case cases[] = {
      // A laptop with a panel: 960x720 and a title bar are taller than 768 - 32.
      {"1366x768 with a panel", 0, {1366, 736}, {1366, 768}, true, 2},
      {"1366x768 without a window manager", 0, {1366, 768}, {1366, 768}, true, 3},
      {"1024x768", 0, {1024, 768}, {1024, 768}, true, 3},
      {"1024x768 with a panel", 0, {1024, 740}, {1024, 768}, true, 2},
      {"1280x1024", 0, {1280, 1024}, {1280, 1024}, true, 3},
      {"1280x1024, square pixels", 0, {1280, 1024}, {1280, 1024}, false, 3},
      {"1600x1200", 0, {1600, 1200}, {1600, 1200}, true, 4},
      {"1920x1080 with a panel", 0, {1920, 1040}, {1920, 1080}, true, 4},
      {"3840x2160", 0, {3840, 2160}, {3840, 2160}, true, 8},
      {"smaller than one step", 0, {300, 200}, {300, 200}, true, 1},
      {"no display known: the original size", 0, {0, 0}, {0, 0}, true, 3},
      // Asked for: kept while the window fits the display, whatever its panels and frame.
      {"asked 3 on 1366x768", 3, {1366, 736}, {1366, 768}, true, 3},
      {"asked 5 on 1280x1024", 5, {1280, 1024}, {1280, 1024}, true, 4},
      {"asked 16 on 1280x1024", 16, {1280, 1024}, {1280, 1024}, false, 4},
      {"asked 2 with no display known", 2, {0, 0}, {0, 0}, true, 2},
      {"asked 1", 1, {1920, 1080}, {1920, 1080}, true, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(initial_scale(c.asked, c.usable, c.display, c.aspect), c.scale) << c.desktop;
  }
}

}  // namespace
}  // namespace vpc
