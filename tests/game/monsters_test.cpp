// The monster update: the walk cycle from the start table, the kill test on the previous
// frame's contact, the return at x 320 from an empty slot, the chain of immediate kills and the
// 16-bit wrap of a monster that is never killed.
#include "game/monsters.h"

#include <gtest/gtest.h>

#include <vector>

#include "game_tables.h"

namespace {

class MonsterUpdate : public StageTest {
 protected:
  // Monster 3's frame and x after each of n updates.
  std::vector<std::pair<int16_t, int16_t>> run_monster_3(int n) {
    std::vector<std::pair<int16_t, int16_t>> seen;
    for (int i = 0; i < n; i++) {
      update_monsters(stage);
      seen.emplace_back(stage.monster_frame[3], stage.monster_x[3]);
    }
    return seen;
  }
};

TEST_F(MonsterUpdate, AllFiveWalkThroughThreePoses) {
  const int16_t start_x[kMonsterCount] = {320, 370, 380, 370, 380};
  const int16_t cycle[] = {12, 13, 14, 12, 13, 14, 12};
  for (int n = 1; n <= 7; n++) {
    update_monsters(stage);
    for (int i = 0; i < kMonsterCount; i++) {
      EXPECT_EQ(stage.monster_frame[i], cycle[n - 1]) << "monster " << i << " update " << n;
      EXPECT_EQ(stage.monster_x[i], start_x[i] - 2 * n);
      EXPECT_EQ(stage.monster_dying[i], 0);
    }
  }
}

TEST_F(MonsterUpdate, ContactWithoutSpaceOrSpaceWithoutContactKillsNothing) {
  stage.hit_slot = 4;
  run_monster_3(1);
  EXPECT_EQ(stage.monster_dying[3], 0);
  stage.hit_slot = 0;
  key_pressed[kScanSpace] = 1;
  run_monster_3(1);
  EXPECT_EQ(stage.monster_dying[3], 0);
}

TEST_F(MonsterUpdate, KillCountsOnThroughDyingPosesAndReturnsAt320) {
  stage.monster_frame[3] = 13;
  stage.monster_x[3] = 60;
  stage.hit_slot = 4;
  key_pressed[kScanSpace] = 1;
  auto seen = run_monster_3(1);
  EXPECT_EQ(stage.monster_dying[3], 1);
  for (int i = 0; i < kMonsterCount; i++) {
    if (i == 3) continue;
    EXPECT_EQ(stage.monster_dying[i], 0) << "only slot 4, monster 3, can be hit";
  }
  key_pressed[kScanSpace] = 0;
  stage.hit_slot = 0;
  auto rest = run_monster_3(4);
  seen.insert(seen.end(), rest.begin(), rest.end());
  const std::vector<std::pair<int16_t, int16_t>> expected = {
      {14, 58}, {15, 56}, {16, 54}, {17, 320}, {12, 318}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(stage.monster_dying[3], 0);
}

TEST_F(MonsterUpdate, ReturningMonsterIsDrawnFromAnEmptySlot) {
  stage.monster_frame[3] = 16;
  stage.monster_dying[3] = 1;
  stage.monster_x[3] = 100;
  update_monsters(stage);
  draw_monster(stage);
  EXPECT_EQ(stage.monster_frame[3], 17);
  const HitRect r = hit_rects[4];
  EXPECT_EQ((std::vector<int16_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<int16_t>{320, 132, 319, 131}));
}

// Touching the empty rectangle while Space is still latched kills the monster again at once;
// the slot number runs past the bank and the rectangle stays empty.
TEST_F(MonsterUpdate, ImmediateKillsChainThroughEmptySlots) {
  stage.monster_frame[3] = 17;
  stage.monster_x[3] = 320;
  stage.hit_slot = 4;
  key_pressed[kScanSpace] = 1;
  const auto chain = run_monster_3(4);
  const std::vector<std::pair<int16_t, int16_t>> expected = {
      {18, 320}, {19, 320}, {20, 320}, {21, 320}};
  EXPECT_EQ(chain, expected);
  draw_monster(stage);
  EXPECT_EQ(hit_rects[4].left, 320);
  EXPECT_EQ(hit_rects[4].right, 319) << "a number outside the bank places an empty sprite";
  key_pressed[kScanSpace] = 0;
  EXPECT_EQ(run_monster_3(1).back(), (std::pair<int16_t, int16_t>{12, 318}));
}

TEST_F(MonsterUpdate, NeverKilledMonsterWrapsBackAfter32768Frames) {
  for (int n = 0; n < 32768; n++) update_monsters(stage);
  for (int i = 0; i < kMonsterCount; i++)
    EXPECT_EQ(stage.monster_x[i], monster_start[i].x) << "monster " << i;
  update_monsters(stage);
  EXPECT_EQ(stage.monster_x[0], 318);
}

TEST_F(MonsterUpdate, XPassesThe16BitLimitSigned) {
  stage.monster_x[0] = -32767;
  update_monsters(stage);
  EXPECT_EQ(stage.monster_x[0], 32767);
  EXPECT_EQ(stage.monster_frame[0], 12);
}

}  // namespace
