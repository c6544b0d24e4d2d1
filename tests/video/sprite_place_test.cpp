// Placing sprites into the back page: the recorded rectangle, clipping at the four screen
// edges, transparency and the numbers outside the tables.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "support/machine_fixture.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/sprite_place.h"

namespace {

// Places a generated sprite into a back page of one known value, then checks two separate results:
// the rectangle recorded in hit_rects and the bytes drawn. The rectangle keeps the full, unclipped
// extent in 16-bit values, while drawing stops at the screen edges and skips zero pixels. The
// fixture creates and fills the pages before a test and releases sprites and pages after it. Tests
// load a sprite before placing it, except where an empty slot is the point. The background value
// is neither 0 nor a generated pixel, so each drawn byte can be told from it.
constexpr uint8_t kBackground = 0x11;
// The first slot after 0 to 16, which the game's own loaders fill.
constexpr int16_t kTestSprite = 17;

// A sprite file whose pixels are all different from 0 and from the page's background.
std::vector<uint8_t> sprite_file(int16_t w, int16_t h, bool with_holes = false) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                                static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
  // Pixels run from 0x20 (32) to 32 + 199 = 231, so they fit a byte and miss both 0 and 0x11; u =
  // 1, v = 2 gives 32 + 15 = 47. With holes, every pixel whose u + v is odd becomes 0, a
  // checkerboard.
  for (int v = 0; v < h; v++)
    for (int u = 0; u < w; u++)
      bytes.push_back(with_holes && (u + v) % 2 ? 0
                                                : static_cast<uint8_t>(0x20 + (u + 7 * v) % 200));
  return bytes;
}

// Right and bottom are inclusive: a sprite 6 wide at x = 10 ends at 15. An empty one ends one
// before its start.
void expect_rect(const HitRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

class SpritePlaceTest : public MachineTest {
 protected:
  void SetUp() override {
    create_pages();
    // The fill must come after the pages exist and before anything is placed, as check_drawn
    // expects this value wherever no sprite pixel lies.
    std::memset(pages[kBackPage], kBackground, kPageBytes);
  }
  void TearDown() override {
    release_sprites();
    release_pages();
  }
  void load(int16_t w, int16_t h, bool with_holes = false) {
    dir.write("test.img", sprite_file(w, h, with_holes));
    // The size is passed in 16 bits, so w * h + 4 must stay within 65535.
    load_sprite(kTestSprite, "test.img", static_cast<uint16_t>(4 + w * h));
  }
  // Every page byte must be the sprite pixel that lies on it, or the background; returns how
  // many sprite pixels were found drawn.
  int check_drawn(int x, int y) {
    const SpriteSize size = sprite_sizes[kTestSprite];
    // The expected page is worked out pixel by pixel, testing each position against the screen, so
    // it does not depend on how the placer clips.
    std::vector<uint8_t> expected(kPageBytes, kBackground);
    for (int v = 0; v < size.height; v++)
      for (int u = 0; u < size.width; u++) {
        uint8_t b = sprite_pixels[kTestSprite][size.width * v + u];
        if (b != 0 && x + u >= 0 && x + u < 320 && y + v >= 0 && y + v < 200)
          expected[320 * (y + v) + x + u] = b;
      }
    int drawn = 0;
    for (int i = 0; i < kPageBytes; i++) {
      EXPECT_EQ(pages[kBackPage][i], expected[i]) << "at " << i % 320 << "," << i / 320;
      if (pages[kBackPage][i] != kBackground) drawn++;
      // Stops at the first wrong byte to avoid a message for each one after it. A failure from
      // earlier in the same test stops it too, and the returned count is then only partial.
      if (testing::Test::HasFailure()) break;
    }
    return drawn;
  }
};

// The count is visible columns times visible rows: left_three_cut at x = -3 keeps columns 3 to 5
// over 4 rows, 12 pixels, and top_left_corner keeps 4 columns by 3 rows, also 12.
struct ClipCase {
  const char* name;
  int x, y;
  int drawn;  // sprite pixels that reach the page
};

// A 6x4 sprite at positions around the four edges.
const ClipCase kClipCases[] = {
    {"whole", 10, 20, 24},
    {"left_three_cut", -3, 20, 12},
    {"only_last_column", -5, 20, 4},
    {"just_off_left", -6, 20, 0},
    {"touches_right_edge", 314, 20, 24},
    {"last_column_cut", 315, 20, 20},
    {"only_first_column", 319, 20, 4},
    {"just_off_right", 320, 20, 0},
    {"top_two_cut", 20, -2, 12},
    {"only_last_row", 20, -3, 6},
    {"just_off_top", 20, -4, 0},
    {"touches_bottom_edge", 20, 196, 24},
    {"only_first_row", 20, 199, 6},
    {"just_off_bottom", 20, 200, 0},
    {"top_left_corner", -2, -1, 12},
    {"bottom_right_corner", 317, 198, 6},
    {"far_right_monster", 400, 132, 0},
    {"far_off", -100, -100, 0},
    {"top_limit", 32767, 32767, 0},
    {"bottom_limit", -32768, -32768, 0},
};

class SpriteClipTest : public SpritePlaceTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(SpriteClipTest, RecordsTheWholeRectangleAndDrawsTheOnScreenPart) {
  const ClipCase& c = GetParam();
  load(6, 4);
  place_sprite(0, kTestSprite, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y));
  // Right and bottom wrap in 16 bits like every game value.
  expect_rect(hit_rects[0], c.x, c.y, static_cast<int16_t>(c.x + 5), static_cast<int16_t>(c.y + 3));
  // The unwrapped position is used here, so at 32767 the expected page is plain background,
  // although the recorded right edge has wrapped to -32764.
  EXPECT_EQ(check_drawn(c.x, c.y), c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Edges, SpriteClipTest, testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpritePlaceTest, SpriteWiderThanTheScreenFillsEveryColumn) {
  load(330, 2);
  place_sprite(0, kTestSprite, -5, 100);
  // The right edge is -5 + 330 - 1 = 324. Five columns are cut on each side, leaving 320 in each
  // of two rows.
  expect_rect(hit_rects[0], -5, 100, 324, 101);
  EXPECT_EQ(check_drawn(-5, 100), 640);
}

TEST_F(SpritePlaceTest, RightEdgeWrappingPast16BitsDrawsNothing) {
  load(400, 1);
  place_sprite(0, kTestSprite, 32500, 10);
  // 32500 + 399 = 32899, which wraps to 32899 - 65536 = -32637, so the right edge lies left of the
  // left edge.
  expect_rect(hit_rects[0], 32500, 10, -32637, 10);
  EXPECT_EQ(check_drawn(32500, 10), 0);
}

TEST_F(SpritePlaceTest, ZeroPixelsAreTransparent) {
  load(6, 4, true);
  place_sprite(0, kTestSprite, 50, 60);
  EXPECT_EQ(check_drawn(50, 60), 12);
  // Sprite pixel (1, 0) is a hole, as 1 + 0 is odd, and lands at (51, 60).
  EXPECT_EQ(pages[kBackPage][320 * 60 + 51], kBackground);
}

TEST_F(SpritePlaceTest, EmptySlotAndOutOfBankNumbersDrawNothing) {
  // Slot 19 is inside the bank but not loaded here; the others are outside it. All of them count
  // as 0x0, so a rectangle is still recorded, with right 30 - 1 = 29 and bottom 40 - 1 = 39.
  for (int16_t sprite : {int16_t{19}, int16_t{20}, int16_t{-1}, int16_t{300}}) {
    SCOPED_TRACE(sprite);
    place_sprite(4, sprite, 30, 40);
    expect_rect(hit_rects[4], 30, 40, 29, 39);
  }
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kBackground), kPageBytes);
}

// The block size is given apart from the header so that the two can disagree. Width -5 at x = 30
// records right = 30 - 5 - 1 = 24; width -32768 at 0 gives -32769, which wraps to 32767.
struct OddHeaderCase {
  const char* name;
  int16_t width, height;
  uint16_t block;
  int16_t x;
  int right, bottom;  // the rectangle recorded at (x, 40)
};

// Headers that do not describe a drawable sprite. A negative width or height keeps its
// rectangle (x, y, x + w - 1, y + h - 1), which the collision test sees; only a positive
// width x height larger than the block falls back to the empty sprite.
const OddHeaderCase kOddHeaders[] = {
    {"larger_than_its_block", 10, 10, 50, 30, 29, 39},
    {"negative_width", -5, 4, 24, 30, 24, 43},
    {"negative_height", 6, -3, 24, 30, 35, 36},
    {"both_negative", -6, -4, 24, 30, 23, 35},
    {"both_negative_past_the_block", -6, -4, 0, 30, 23, 35},
    {"zero_width", 0, 7, 24, 30, 29, 46},
    {"most_negative_width_wraps_right", -32768, 2, 24, 0, 32767, 41},
};

class SpriteOddHeaderTest : public SpritePlaceTest,
                            public testing::WithParamInterface<OddHeaderCase> {};

TEST_P(SpriteOddHeaderTest, KeepsTheRuleRectangleAndDrawsNothing) {
  const OddHeaderCase& c = GetParam();
  // Built by hand because sprite_file makes its pixels from the width and height, and negative
  // ones would give none.
  std::vector<uint8_t> file = {static_cast<uint8_t>(c.width), static_cast<uint8_t>(c.width >> 8),
                               static_cast<uint8_t>(c.height), static_cast<uint8_t>(c.height >> 8)};
  // The filler is neither 0 nor the background, so any pixel drawn from it would change the count
  // below.
  file.resize(4 + c.block, 0x33);
  dir.write("odd.img", file);
  load_sprite(kTestSprite, "odd.img", static_cast<uint16_t>(4 + c.block));
  place_sprite(0, kTestSprite, c.x, 40);
  expect_rect(hit_rects[0], c.x, 40, c.right, c.bottom);
  EXPECT_EQ(sprite_sizes[kTestSprite].width, c.width) << "the header stays as it was read";
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kBackground), kPageBytes);
}

INSTANTIATE_TEST_SUITE_P(Headers, SpriteOddHeaderTest, testing::ValuesIn(kOddHeaders),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SpritePlaceTest, SlotOutsideTheTableRecordsNothingButStillDraws) {
  load(6, 4);
  // Puts a known rectangle in the table before it is copied; the page is then wiped so that only
  // the later placements can account for what is drawn.
  place_sprite(7, kTestSprite, 1, 2);
  HitRect before[kHitSlots];
  std::memcpy(before, hit_rects, sizeof before);
  std::memset(pages[kBackPage], kBackground, kPageBytes);
  for (int16_t slot : {int16_t{50}, int16_t{-1}, int16_t{32767}})
    place_sprite(slot, kTestSprite, 10, 20);
  // The whole table is compared, so a number outside it that landed on some other slot would show.
  EXPECT_EQ(std::memcmp(before, hit_rects, sizeof before), 0);
  EXPECT_EQ(check_drawn(10, 20), 24);
}

TEST_F(SpritePlaceTest, TwoPlacementsIntoOneSlotBothDrawAndTheSecondIsKept) {
  load(6, 4);
  place_sprite(4, kTestSprite, 0, 0);
  place_sprite(4, kTestSprite, 100, 100);
  expect_rect(hit_rects[4], 100, 100, 105, 103);
  // The first sprite stays on the page although its rectangle has been replaced: a slot remembers
  // only the latest placement.
  EXPECT_EQ(pages[kBackPage][0], sprite_pixels[kTestSprite][0]);
  EXPECT_EQ(pages[kBackPage][320 * 100 + 100], sprite_pixels[kTestSprite][0]);
  // Other slots keep what they held.
  place_sprite(0, kTestSprite, 5, 6);
  expect_rect(hit_rects[4], 100, 100, 105, 103);
}

TEST_F(SpritePlaceTest, BlitCopiesTheGivenRectangleOfTheSprite) {
  load(6, 4);
  // The first four numbers are the inclusive part of the sprite, columns 2 to 4 and rows 1 to 2;
  // 7, 9 is where its top left pixel goes. Sprite pixel (2, 1) thus lands at (7, 9).
  blit_sprite(kTestSprite, 2, 1, 4, 2, sprite_pixels[kTestSprite], 7, 9, pages[kBackPage]);
  for (int v = 1; v <= 2; v++)
    for (int u = 2; u <= 4; u++)
      EXPECT_EQ(pages[kBackPage][320 * (9 + v - 1) + 7 + u - 2],
                sprite_pixels[kTestSprite][6 * v + u]);
  // Three columns by two rows are 6 changed bytes; any more would mean pixels outside the given
  // part were copied.
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kBackground),
            kPageBytes - 6);
}

}  // namespace
