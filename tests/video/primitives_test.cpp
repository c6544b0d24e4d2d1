// Pixels, lines and rectangles drawn into video memory, plainly and by exclusive-or.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "support/machine_fixture.h"
#include "video/primitives.h"

namespace {

// Runs each drawing call on a screen filled with one ground value, then compares the positions of
// the changed bytes with a list worked out by hand. A table of small shapes covers single pixels,
// reversed ends, clipping and exclusive-or overlaps. The separate tests below it cover extreme
// coordinates, colours wider than a byte, and exclusive-or over a varied picture. Draw colours
// must change the ground byte, or the scan cannot see them: plain 9 differs from 0x0F, and 0x0F ^
// 9 = 6 does too.
constexpr uint8_t kGround = 0x0F;

class PrimitivesTest : public MachineTest {
 protected:
  void SetUp() override { std::fill(machine.vram().begin(), machine.vram().end(), kGround); }
  uint8_t at(int x, int y) { return machine.vram()[320 * y + x]; }
  // The positions of every byte that differs from the ground.
  std::vector<std::pair<int, int>> changed() {
    // Scanning by offset yields the points row by row, left to right, so expected lists must be
    // written in that order whatever order the shape is drawn in.
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < 64000; i++)
      if (machine.vram()[i] != kGround) out.push_back({i % 320, i / 320});
    return out;
  }
};

using Points = std::vector<std::pair<int, int>>;

// The drawing is kept as a callable because the table is built before any fixture exists; the call
// has to wait until a test has its machine in scope.
struct DrawCase {
  const char* name;
  std::function<void()> draw;
  Points expected;  // in screen byte order
};

// Rectangle ends are inclusive, and clipping drops only the parts that fall outside. For
// rect_across_corner the right column (321) and bottom row (201) are off the screen, leaving two
// pixels of the top row and one more of the left column.
const DrawCase kDrawCases[] = {
    {"pixel", [] { put_pixel(3, 4, 9); }, {{3, 4}}},
    {"hline_one_pixel", [] { draw_hline(5, 6, 5, 9); }, {{5, 6}}},
    {"hline_reversed_draws_nothing", [] { draw_hline(6, 6, 5, 9); }, {}},
    {"hline", [] { draw_hline(1, 2, 3, 9); }, {{1, 2}, {2, 2}, {3, 2}}},
    {"vline_one_pixel", [] { draw_vline(7, 8, 8, 9); }, {{7, 8}}},
    {"vline_reversed_draws_nothing", [] { draw_vline(7, 9, 8, 9); }, {}},
    {"vline", [] { draw_vline(7, 8, 10, 9); }, {{7, 8}, {7, 9}, {7, 10}}},
    {"rect_single_pixel", [] { draw_rect(10, 11, 10, 11, 9); }, {{10, 11}}},
    {"rect_outline",
     [] { draw_rect(1, 1, 3, 3, 9); },
     {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}}},
    {"fill_single_pixel", [] { fill_rect(12, 13, 12, 13, 9); }, {{12, 13}}},
    {"fill", [] { fill_rect(318, 1, 319, 2, 9); }, {{318, 1}, {319, 1}, {318, 2}, {319, 2}}},
    {"fill_reversed_draws_nothing", [] { fill_rect(5, 5, 4, 6, 9); }, {}},
    {"fill_upside_down_draws_nothing", [] { fill_rect(5, 6, 6, 5, 9); }, {}},
    // Off the screen a pixel is dropped, never wrapped onto the neighbouring row.
    {"pixel_right_of_screen", [] { put_pixel(320, 0, 9); }, {}},
    {"pixel_left_of_screen", [] { put_pixel(-1, 1, 9); }, {}},
    {"pixel_below_screen", [] { put_pixel(0, 200, 9); }, {}},
    {"pixel_above_screen", [] { put_pixel(5, -1, 9); }, {}},
    {"vline_across_top", [] { draw_vline(0, -3, 1, 9); }, {{0, 0}, {0, 1}}},
    {"rect_across_corner",
     [] { draw_rect(318, 198, 321, 201, 9); },
     {{318, 198}, {319, 198}, {318, 199}}},
    {"fill_clipped", [] { fill_rect(-10, -10, 0, 1, 9); }, {{0, 0}, {0, 1}}},
    {"fill_wholly_off", [] { fill_rect(320, 0, 400, 10, 9); }, {}},
    {"xor_colour_zero_changes_nothing", [] { xor_rect(0, 0, 319, 199, 0); }, {}},
    {"xor_rect_corners_keep_their_value",
     [] { xor_rect(2, 2, 4, 4, 9); },
     {{3, 2}, {2, 3}, {4, 3}, {3, 4}}},
    // A one-row outline combines its inner pixels twice in the first pass and its two ends a
    // third time in the second; a one-column outline the other way round; one pixel, four times.
    {"xor_rect_one_row_flips_its_two_ends", [] { xor_rect(5, 7, 9, 7, 9); }, {{5, 7}, {9, 7}}},
    {"xor_rect_one_column_flips_its_two_ends", [] { xor_rect(4, 2, 4, 6, 9); }, {{4, 2}, {4, 6}}},
    {"xor_rect_one_pixel_cancels_itself_out", [] { xor_rect(8, 8, 8, 8, 9); }, {}},
};

class PrimitiveDrawTest : public PrimitivesTest, public testing::WithParamInterface<DrawCase> {};

TEST_P(PrimitiveDrawTest, TouchesExactlyTheExpectedPixels) {
  GetParam().draw();
  // Comparing the whole list catches stray pixels as well as missing ones.
  EXPECT_EQ(changed(), GetParam().expected);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveDrawTest, testing::ValuesIn(kDrawCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrimitivesTest, LineFromOneLimitToTheOtherDrawsTheWholeRowAndEnds) {
  // These are the limits of a 16-bit integer. A 16-bit counter stepping past 32767 would wrap to
  // -32768 and never pass the end, so this also checks that the loop finishes.
  draw_hline(-32768, 199, 32767, 9);
  Points row;
  for (int x = 0; x < 320; x++) row.push_back({x, 199});
  EXPECT_EQ(changed(), row);
}

TEST_F(PrimitivesTest, FillCoveringMoreThanTheScreenFillsItExactly) {
  fill_rect(-5, -5, 400, 300, 9);
  // The count is enough here, since the scan covers exactly 64000 positions.
  EXPECT_EQ(changed().size(), 64000u);
}

TEST_F(PrimitivesTest, OnlyTheLowByteOfTheColourCounts) {
  put_pixel(1, 1, 0x1234);
  fill_rect(2, 2, 2, 2, 0xAB56);
  // Only 0x01 of 0xFF01 takes part, so the ground 0x0F becomes 0x0E.
  xor_pixel(3, 3, 0xFF01);
  EXPECT_EQ(at(1, 1), 0x34);
  EXPECT_EQ(at(2, 2), 0x56);
  EXPECT_EQ(at(3, 3), kGround ^ 0x01);
}

TEST_F(PrimitivesTest, XorOutlineCombinesEdgesOnceAndCornersTwice) {
  // A varied picture shows that the result depends on the byte already there, not on one uniform
  // ground.
  for (int i = 0; i < 64000; i++) machine.vram()[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> before(machine.vram().begin(), machine.vram().end());
  xor_rect(10, 20, 15, 24, 0x5A);
  // The corner lies on a horizontal and a vertical edge, and combining with 0x5A twice gives the
  // old byte back; an edge pixel such as (12, 20) is combined once, and the inside not at all.
  EXPECT_EQ(at(10, 20), before[320 * 20 + 10]);
  EXPECT_EQ(at(15, 24), before[320 * 24 + 15]);
  EXPECT_EQ(at(12, 20), before[320 * 20 + 12] ^ 0x5A);
  EXPECT_EQ(at(10, 22), before[320 * 22 + 10] ^ 0x5A);
  EXPECT_EQ(at(12, 22), before[320 * 22 + 12]);
}

TEST_F(PrimitivesTest, DrawingAnXorShapeTwiceRestoresTheScreen) {
  for (int i = 0; i < 64000; i++) machine.vram()[i] = static_cast<uint8_t>(i * 13 + i / 320);
  std::vector<uint8_t> before(machine.vram().begin(), machine.vram().end());
  const std::function<void()> shapes[] = {
      [] { xor_pixel(100, 100, 0x81); },     [] { xor_hline(-4, 50, 330, 0x3C); },
      [] { xor_vline(319, -5, 205, 0xFF); }, [] { xor_rect(0, 0, 319, 199, 0x42); },
      [] { xor_vline(7, 7, 7, 0x42); },
  };
  for (const auto& shape : shapes) {
    shape();
    // Checked after the first drawing too, as a shape that drew nothing would also pass the
    // restore check. Each round ends with the starting picture, so one copy serves all the shapes.
    EXPECT_NE(std::vector<uint8_t>(machine.vram().begin(), machine.vram().end()), before);
    shape();
    EXPECT_EQ(std::vector<uint8_t>(machine.vram().begin(), machine.vram().end()), before);
  }
}

}  // namespace
