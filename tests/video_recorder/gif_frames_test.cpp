// The GIF's frames drawn one over another show each picture's colours exactly, each frame is no
// more than the rectangle of what changed, its palette has each colour once and a transparent
// entry only where a pixel inside is left, and 256 new colours with pixels left still draw right.
// Once the DAC holds, frames whose colours it has are in the global palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/screen.h"
#include "video/gif_frames.h"

namespace {

using Pixels = std::array<uint8_t, kVideoMemoryBytes>;
using Colours = std::array<uint32_t, kDacColours>;

// A GIF decoder's canvas at the file's scale: frames drawn over it, transparent pixels skipped.
struct Canvas {
  // The canvas starts at 0, which is transparent, while the colours in these tests have 0xFF on
  // top; a pixel no frame has drawn therefore cannot pass as shown.
  explicit Canvas(int scale)
      : scale(scale), colours(static_cast<size_t>(kVideoMemoryBytes) * scale * scale, 0) {}

  void draw(const vpc::GifFrame& frame) {
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        // The checked at() turns an index beyond the palette, or too few indices, into an
        // exception that fails the test.
        const uint32_t colour =
            frame.palette.at(frame.indices.at(static_cast<size_t>(y) * frame.width + x));
        if (colour >> 24 == 0) continue;
        colours.at(static_cast<size_t>(frame.y + y) * kScreenWidth * scale + frame.x + x) = colour;
      }
    }
  }

  // Whether the canvas shows the picture, each pixel a scale x scale block.
  testing::AssertionResult shows(const Pixels& pixels, const Colours& dac) const {
    for (int y = 0; y < kScreenHeight * scale; ++y) {
      for (int x = 0; x < kScreenWidth * scale; ++x) {
        // Integer division leads back to the source pixel: at scale 3, column 7 belongs to picture
        // column 2.
        const uint32_t want =
            dac[pixels[static_cast<size_t>(y / scale) * kScreenWidth + x / scale]];
        const uint32_t got = colours[static_cast<size_t>(y) * kScreenWidth * scale + x];
        if (got != want)
          return testing::AssertionFailure()
                 << "pixel " << x << "," << y << " is " << std::hex << got << ", not " << want;
      }
    }
    return testing::AssertionSuccess();
  }

  int scale;
  std::vector<uint32_t> colours;
};

struct Rectangle {
  int x, y, width, height;  // at scale 1
};

// Steps run in table order on the same pixels and DAC, so each expected rectangle is the
// difference from what the steps before it left. Moving or dropping one changes what the later
// ones should give.
struct Step {
  const char* what;
  std::function<void(Pixels&, Colours&)> change;
  Rectangle expected;  // the frame's rectangle at scale 1
  size_t colours;      // opaque entries
  bool transparent;    // whether there is a transparent entry
};

// 256 distinct colours.
Colours distinct_colours() {
  Colours dac;
  // The lowest byte is 3 * i modulo 256, and as 3 is odd no two entries agree in it. At i = 255
  // the product 0x010100FD spills into the top byte, which the OR keeps at 0xFF.
  for (int i = 0; i < kDacColours; ++i) dac[i] = 0xFF000000u | uint32_t(i) * 0x010203u;
  return dac;
}

const std::vector<Step>& steps() {
  static const std::vector<Step> table = {
      {"the first picture, whole: two colours",
       [](Pixels& p, Colours&) {
         p.fill(0);
         p[5] = 1;
       },
       {0, 0, kScreenWidth, kScreenHeight},
       2,
       false},
      {"a palette entry that two pixels use recoloured",
       [](Pixels& p, Colours& dac) {
         // Pixels (40,10) and (44,12) span 5 by 3. The 13 others inside keep their colour, hence
         // the transparent entry.
         p[320 * 10 + 40] = 7;
         p[320 * 12 + 44] = 7;
         dac[7] = 0xFF123456u;
       },
       {40, 10, 5, 3},
       1,
       true},
      {"an entry that no pixel uses recoloured: one pixel rewritten",
       [](Pixels&, Colours& dac) { dac[200] = 0xFFABCDEFu; },
       {0, 0, 1, 1},
       1,
       false},
      {"an entry made the colour of another: the pixels keep their colour",
       [](Pixels& p, Colours& dac) {
         // Index 9 now looks like index 0, so (60,50) does not change on the canvas and only
         // (61,51) counts.
         dac[9] = dac[0];
         p[320 * 50 + 60] = 9;
         p[320 * 51 + 61] = 2;
       },
       {61, 51, 1, 1},
       1,
       false},
      {"an index moved onto a pixel: only the one whose colour changes",
       [](Pixels& p, Colours&) {
         p[320 * 199 + 319] = 9;
         p[320 * 198 + 300] = 3;
       },
       {300, 198, 1, 1},
       1,
       false},
      {"a pixel in the colour the canvas shows beside",
       [](Pixels& p, Colours&) {
         // Columns 100 to 110 make 11 pixels, of which the 9 in the middle are left alone.
         p[320 * 100 + 100] = 4;
         p[320 * 100 + 110] = 5;
       },
       {100, 100, 11, 1},
       2,
       true},
      {"all colours distinct again, the picture all index 0 but one pixel",
       [](Pixels& p, Colours& dac) {
         dac = distinct_colours();
         // Clearing undoes the earlier marks from (5,0) down to (300,198), giving 296 by 199.
         // Pixel (319,199) had index 9 in the colour of index 0, so it does not widen the
         // rectangle.
         std::fill(p.begin(), p.end(), 0);
         p[300] = 1;
       },
       {5, 0, 296, 199},
       2,
       true},
      {"256 colours written with pixels left between them: no transparent entry",
       [](Pixels& p, Colours&) {
         for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
         // Pixel 0 already has its colour, so the change runs from 1 to 300. Indices 1 to 255 and
         // the 0 written here need all 256 entries, and pixels 256 to 299 have to be written in
         // the colour they already show.
         p[300] = 0;
       },
       {1, 0, 300, 1},
       256,
       false},
  };
  return table;
}

TEST(GifFrames, DrawnInTurnTheyShowEachPictureWithNoMoreThanWhatChanged) {
  for (const int scale : {1, 3}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    vpc::GifFrames frames(scale);
    Canvas canvas(scale);
    Pixels pixels{};
    Colours dac = distinct_colours();
    for (const Step& step : steps()) {
      SCOPED_TRACE(step.what);
      step.change(pixels, dac);
      const vpc::GifFrame& frame = frames.next(pixels, dac);
      EXPECT_EQ(frame.x, step.expected.x * scale);
      EXPECT_EQ(frame.y, step.expected.y * scale);
      EXPECT_EQ(frame.width, step.expected.width * scale);
      EXPECT_EQ(frame.height, step.expected.height * scale);
      // Fatal, because draw() relies on one index for each pixel of the rectangle.
      ASSERT_EQ(frame.indices.size(), static_cast<size_t>(frame.width) * frame.height);
      const std::set<uint32_t> distinct(frame.palette.begin(), frame.palette.end());
      EXPECT_EQ(distinct.size(), frame.palette.size()) << "a colour twice";
      const auto see_through = std::count_if(frame.palette.begin(), frame.palette.end(),
                                             [](uint32_t c) { return c >> 24 == 0; });
      EXPECT_EQ(see_through, step.transparent ? 1 : 0);
      EXPECT_EQ(frame.palette.size() - static_cast<size_t>(see_through), step.colours);
      canvas.draw(frame);
      // Fatal too: the next frame is drawn over this canvas, so one wrong picture would make the
      // later failures meaningless.
      ASSERT_TRUE(canvas.shows(pixels, dac));
    }
  }
}

TEST(GifFrames, OnceTheColoursHoldFramesInThemUseTheGlobalPalette) {
  vpc::GifFrames frames(1);
  Canvas canvas(1);
  Pixels pixels{};
  Colours dac = distinct_colours();
  dac[3] = dac[2];  // one colour twice: the global palette has it once
  const auto draw = [&](const char* what) {
    SCOPED_TRACE(what);
    const vpc::GifFrame& frame = frames.next(pixels, dac);
    canvas.draw(frame);
    // This lambda returns a value, which rules out the ASSERT macros; they return nothing on
    // failure.
    EXPECT_TRUE(canvas.shows(pixels, dac));
    return frame.global;
  };
  for (int i = 0; i < vpc::GifFrames::kSteadyPictures; ++i) {
    pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    EXPECT_FALSE(draw("before the colours held"));
  }
  const std::vector<uint32_t>& global = frames.global_palette();
  ASSERT_EQ(global.size(), 256u);
  // The DAC holds only 255 distinct colours here, so 256 different entries mean that at least one
  // is not a DAC colour.
  EXPECT_EQ(std::set<uint32_t>(global.begin(), global.end()).size(), 256u);
  EXPECT_NE(std::find(global.begin(), global.end(), dac[2]), global.end());
  pixels[320 * 20 + 20] = 3;
  pixels[320 * 20 + 30] = 2;
  EXPECT_TRUE(draw("two pixels in colours of the global palette, pixels left between"));
  // Columns 0 to 127 get indices 1 to 128 and columns 129 to 255 their own number, while column
  // 128 goes back to 0 and stays unchanged. Indices 2 and 3 share a colour, so 254 colours are
  // written, and two of the 256 entries are free to mark the pixel left.
  for (int i = 0; i < 256; ++i) pixels[320 * 40 + i] = static_cast<uint8_t>(i < 128 ? i + 1 : i);
  pixels[320 * 40 + 128] = 0;
  EXPECT_TRUE(draw("all colours but two written with a pixel left: an entry unused stands for it"));
  // Column 6 of row 40 has index 7 as well, so this recolouring alone already alters the picture.
  dac[7] = 0xFF0A0B0Cu;
  pixels[320 * 50 + 7] = 7;
  EXPECT_FALSE(draw("a colour the global palette lacks"));
}

}  // namespace
