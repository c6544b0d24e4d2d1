// The hero's jump and attack through the real binary, checked picture by picture against
// frames composed from the stage picture and the sprites at the expected places.
#include <gtest/gtest.h>

#include "frame_composer.h"
#include "game_run.h"
#include "key_plan.h"

namespace e2e {
namespace {

// Each test types its keys at chosen frames through a KeyPlan, plays the finished script with
// capture on, and lists the expected slot, x and y of the hero for every frame from frame 2.
// expect_hero_frames then compares list and pictures one to one. The heights below are the hero's
// y after each of the 16 steps of a jump: y grows downwards, so 92 is the top, and the last entry,
// 130, is the ground.
const int16_t kJumpHeights[16] = {123, 116, 110, 104, 100, 96,  94,  92,
                                  94,  96,  100, 104, 110, 116, 123, 130};

// Compares the pictures of stage-one frames first, first + 1, ... with the hero given for each.
void expect_hero_frames(const GameRun& run, int first, const std::vector<Placed>& heroes) {
  FrameComposer composer;
  const std::vector<Frame> frames = run.stage_frames(1);
  // Frame numbers count from 1, so this asks for one frame beyond the last compared: 18 heroes
  // from frame 2 cover frames 2 to 19 and need 20.
  ASSERT_GE(frames.size(), first + heroes.size());
  for (size_t i = 0; i < heroes.size(); i++) {
    const int k = first + static_cast<int>(i);
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_FALSE(frames[k - 1].hit);
    EXPECT_EQ(differences(run.picture_of(frames[k - 1]).pixels,
                          composer.stage("stage.pcx", walking_monster(k), heroes[i])),
              "");
  }
}

TEST(HeroMoves, AltSeenInOneFrameGivesAWholeJump) {
  RunFolder folder("jump");
  KeyPlan plan(folder);
  plan.at_frame(2, "down alt");
  plan.at_frame(3, "up alt");
  const GameRun run = plan.probe(3000, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  std::vector<Placed> heroes;
  for (int16_t y : kJumpHeights) heroes.push_back({11, 0, y});
  // The jump fills frames 2 to 17, landing included, so standing starts at frame 18.
  heroes.push_back({0, 0, 130});
  heroes.push_back({0, 0, 130});
  expect_hero_frames(run, 2, heroes);
}

TEST(HeroMoves, AltHeldJumpsBackToBack) {
  RunFolder folder("jumps");
  KeyPlan plan(folder);
  plan.at_frame(2, "down alt");
  // Jumps start at frames 2, 18 and 34. A release at 40 falls inside the third, which still runs
  // to frame 49.
  plan.at_frame(40, "up alt");
  const GameRun run = plan.probe(4500, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  std::vector<Placed> heroes;
  for (int jump = 0; jump < 3; jump++)
    for (int16_t y : kJumpHeights) heroes.push_back({11, 0, y});
  heroes.push_back({0, 0, 130});
  expect_hero_frames(run, 2, heroes);
}

// A second press while the sequence runs is absorbed by it.
TEST(HeroMoves, OneSpacePressGivesSixAttackFrames) {
  RunFolder folder("attack");
  KeyPlan plan(folder);
  plan.at_frame(3, "down space");
  plan.at_frame(4, "up space");
  // The sequence covers frames 3 to 8, so this press falls inside it; the hero standing in frame 9
  // shows that no second attack follows.
  plan.at_frame(6, "down space");
  plan.at_frame(7, "up space");
  const GameRun run = plan.probe(3000, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  expect_hero_frames(run, 2,
                     {{0, 0, 130},
                      {7, -12, 118},
                      {8, -12, 118},
                      {9, -12, 118},
                      {10, -12, 118},
                      {11, -12, 118},
                      {0, 0, 130},
                      {0, 0, 130}});
}

TEST(HeroMoves, SpaceDuringAJumpDrawsTheJumpPoseShifted) {
  RunFolder folder("jump-attack");
  KeyPlan plan(folder);
  plan.at_frame(2, "down alt");
  plan.at_frame(3, "up alt");
  plan.at_frame(4, "down space");
  plan.at_frame(5, "up space");
  const GameRun run = plan.probe(3000, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  std::vector<Placed> heroes;
  for (int i = 0; i < 16; i++) {
    // Space is first seen in frame 4, which is i = 2, and the shift lasts five frames: y is 110 -
    // 12 = 98 at i = 2 and the plain 92 at i = 7.
    const bool attacking = i >= 2 && i < 7;
    heroes.push_back({11, static_cast<int16_t>(attacking ? -12 : 0),
                      static_cast<int16_t>(kJumpHeights[i] - (attacking ? 12 : 0))});
  }
  expect_hero_frames(run, 2, heroes);
}

}  // namespace
}  // namespace e2e
