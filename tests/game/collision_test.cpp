// find_hit: strict signed comparisons on inclusive rectangles, the first slot found wins, and
// the never-written slots 1 to 3 are real (zero) rectangles.
#include "game/collision.h"

#include <gtest/gtest.h>

#include <ostream>

#include "game_tables.h"

namespace {

// The table cases place one rectangle near the hero's and check what find_hit returns: the number
// of the slot touched, or 0 for none. Slot 0 of hit_rects is the hero, and the argument is the
// last slot tested against it. StageTest zeroes the slots before each test, so a test writes only
// those it needs. The later tests cover the order of the slots and those left at zero.
struct HitCase {
  const char* what;
  HitRect hero;
  HitRect other;  // placed in slot 4
  int16_t expected;
};

void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.what;
}

constexpr HitRect kHero{100, 130, 131, 177};

// Contact needs left < hero right and right > hero left, and the same for the rows. A right edge
// on column 100 therefore gives 0 and one on 101 gives 4. The empty rectangle, left 320 and right
// 319, still touches a hero spanning 296 to 327.
const HitCase kHitCases[] = {
    {"shares the hero's left column", kHero, {68, 130, 100, 177}, 0},
    {"shares the hero's right column", kHero, {131, 130, 160, 177}, 0},
    {"shares the hero's top row", kHero, {100, 100, 131, 130}, 0},
    {"shares the hero's bottom row", kHero, {100, 177, 131, 199}, 0},
    {"overlaps the left by two columns", kHero, {68, 130, 101, 177}, 4},
    {"overlaps the right by two columns", kHero, {130, 130, 160, 177}, 4},
    {"overlaps the top by two rows", kHero, {100, 100, 131, 131}, 4},
    {"overlaps the bottom by two rows", kHero, {100, 176, 131, 199}, 4},
    {"one column strictly inside", kHero, {110, 140, 110, 150}, 4},
    {"one column on the hero's left column", kHero, {100, 140, 100, 150}, 0},
    {"one column on the hero's right column", kHero, {131, 140, 131, 150}, 0},
    {"wholly to the left", kHero, {0, 130, 40, 177}, 0},
    {"empty monster rect, hero past 320", {296, 130, 327, 177}, {320, 132, 319, 131}, 4},
    {"empty monster rect, hero ends at 319", {288, 130, 319, 177}, {320, 132, 319, 131}, 0},
    {"negative coordinates compare signed", {-4, 130, 27, 177}, {-40, 132, -3, 186}, 4},
    {"spanning every column", kHero, {-32768, 130, 32767, 177}, 4},
};

class FindHit : public StageTest, public testing::WithParamInterface<HitCase> {};

TEST_P(FindHit, ComparesStrictly) {
  const HitCase& c = GetParam();
  // Slots 1 to 3 stay zero and cannot answer first, as every hero in the table has its top at 130,
  // below row 0.
  hit_rects[0] = c.hero;
  hit_rects[4] = c.other;
  EXPECT_EQ(find_hit(4), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rectangles, FindHit, testing::ValuesIn(kHitCases),
                         [](const auto& info) { return case_name(info.param.what); });

class FindHitSlots : public StageTest {};

TEST_F(FindHitSlots, FirstOverlappingSlotWins) {
  hit_rects[0] = kHero;
  hit_rects[2] = {90, 140, 110, 150};
  hit_rects[3] = {120, 140, 140, 150};
  hit_rects[4] = kHero;
  EXPECT_EQ(find_hit(4), 2);
  hit_rects[2] = {0, 0, 10, 10};
  EXPECT_EQ(find_hit(4), 3);
}

TEST_F(FindHitSlots, CountIsTheLastSlotTested) {
  hit_rects[0] = kHero;
  hit_rects[4] = kHero;
  EXPECT_EQ(find_hit(3), 0);
  EXPECT_EQ(find_hit(4), 4);
  EXPECT_EQ(find_hit(0), 0);
}

// Slots 1 to 3 keep (0, 0, 0, 0): never touched by a hero in the stage's rows, but a hero
// rectangle around the top-left corner does touch them, and slot 1 wins.
TEST_F(FindHitSlots, ZeroSlotsAreRectanglesAtTheCorner) {
  hit_rects[4] = {100, 132, 147, 186};
  hit_rects[0] = {-16, 80, 15, 127};
  EXPECT_EQ(find_hit(4), 0);
  // Row 0 and column 0 now both lie strictly between -16 and 15; the rows 80 to 127 above left row
  // 0 out.
  hit_rects[0] = {-16, -16, 15, 15};
  EXPECT_EQ(find_hit(4), 1);
}

}  // namespace
