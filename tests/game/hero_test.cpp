// The hero's steps: the edges at -4 and 296, the walk-cycle wrap, the six-frame attack with
// its draw shifts, the jump's heights and jumps that follow one another while Alt is held.
#include "game/hero.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "game_tables.h"

namespace {

// The tests set keys and hero fields by hand and call hero_steps, which runs one frame's steps:
// left, right, jump start, cycle wrap, attack, jump. The order matters, since a later step sees or
// overwrites what an earlier one did: the wrap corrects the walk's count, and the jump's pose
// replaces the attack's. key_down tells whether a key is held, while a press in key_pressed stays
// until the attack sequence clears it.
class HeroWalk : public StageTest {};

TEST_F(HeroWalk, LeftFromZeroStepsPastTheEdgeOnce) {
  key_down[kScanLeft] = 1;
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, -4);
  EXPECT_EQ(stage.hero_frame, 6) << "-1 wraps to 6";
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, -4);
  EXPECT_EQ(stage.hero_frame, 6) << "a key that does not move does not step the cycle";
  key_down[kScanLeft] = 0;
  key_down[kScanRight] = 1;
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, 0);
  EXPECT_EQ(stage.hero_frame, 0) << "7 wraps to 0";
}

TEST_F(HeroWalk, RightEndsTheStageOnlyFrom296) {
  // 292 + 4 = 296 is an ordinary step. The next call starts at 296 and returns true, and
  // hero_steps then skips the steps that follow walk_right.
  stage.hero_x = 292;
  stage.hero_frame = 3;
  key_down[kScanRight] = 1;
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, 296);
  EXPECT_EQ(stage.hero_frame, 4);
  EXPECT_TRUE(hero_steps());
  EXPECT_EQ(stage.hero_x, 296) << "the exit moves nothing";
  EXPECT_EQ(stage.hero_frame, 4);
}

TEST_F(HeroWalk, BothArrowsCancel) {
  key_down[kScanLeft] = 1;
  key_down[kScanRight] = 1;
  // Left runs first, taking x to 292 and the cycle to 4, and Right undoes both. With Right first,
  // the stage would end here.
  stage.hero_x = 296;
  stage.hero_frame = 5;
  for (int frame = 0; frame < 3; frame++) {
    EXPECT_FALSE(hero_steps()) << "Left has brought the hero to 292 when Right is tested";
    EXPECT_EQ(stage.hero_x, 296);
    EXPECT_EQ(stage.hero_frame, 5);
  }
  stage.hero_x = -4;
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, 0) << "from -4 Left does nothing and Right moves";
  EXPECT_FALSE(hero_steps());
  EXPECT_EQ(stage.hero_x, 0);
}

TEST_F(HeroWalk, CycleRunsThroughSevenPosesBothWays) {
  key_down[kScanRight] = 1;
  std::vector<int16_t> frames;
  for (int i = 0; i < 9; i++) {
    hero_steps();
    frames.push_back(stage.hero_frame);
  }
  EXPECT_EQ(frames, (std::vector<int16_t>{1, 2, 3, 4, 5, 6, 0, 1, 2}));
  key_down[kScanRight] = 0;
  // The cycle stands at 2, so Left counts 1, 0, then -1 wrapped to 6, then 5.
  key_down[kScanLeft] = 1;
  frames.clear();
  for (int i = 0; i < 4; i++) {
    hero_steps();
    frames.push_back(stage.hero_frame);
  }
  EXPECT_EQ(frames, (std::vector<int16_t>{1, 0, 6, 5}));
}

struct WrapCase {
  int16_t before;
  int16_t after;
};

void PrintTo(const WrapCase& c, std::ostream* os) {
  *os << c.before << " -> " << c.after;
}

class WalkWrap : public StageTest, public testing::WithParamInterface<WrapCase> {};

TEST_P(WalkWrap, KeepsTheCycleInZeroToSix) {
  stage.hero_frame = GetParam().before;
  wrap_walk_cycle(stage);
  EXPECT_EQ(stage.hero_frame, GetParam().after);
}

// A jump leaves slot 11, which a step to the left or right turns into 10 or 12 before the wrap;
// the last three cases cover these.
INSTANTIATE_TEST_SUITE_P(Frames, WalkWrap,
                         testing::Values(WrapCase{7, 0}, WrapCase{-1, 6}, WrapCase{0, 0},
                                         WrapCase{6, 6}, WrapCase{10, 0}, WrapCase{11, 0},
                                         WrapCase{12, 0}),
                         [](const auto& info) {
                           const int before = info.param.before;
                           return before < 0 ? "FromMinus" + std::to_string(-before)
                                             : "From" + std::to_string(before);
                         });

class HeroAttack : public StageTest {};

struct AttackFrame {
  int16_t hero_frame;
  int16_t attack_frame;
  int16_t shift;
};

// Each row is the state after one frame: the slot held in attack_frame is shown and attack_frame
// moves on, so 7 is shown while 8 is stored. In the sixth frame 12 marks the end: slot 0, no
// shift, and attack_frame back at 7.
const AttackFrame kAttackSequence[] = {
    {7, 8, 12}, {8, 9, 12}, {9, 10, 12}, {10, 11, 12}, {11, 12, 12}, {0, 7, 0},
};

TEST_F(HeroAttack, OnePressGivesSixFramesDrawnShifted) {
  stage.hero_x = 40;
  key_pressed[kScanSpace] = 1;
  for (const AttackFrame& expected : kAttackSequence) {
    hero_steps();
    // The hit rectangle checked below is placed by the drawing, so it must follow the steps: with
    // a shift of 12 its left is 40 - 12 = 28.
    draw_hero(stage);
    EXPECT_EQ(stage.hero_frame, expected.hero_frame);
    EXPECT_EQ(stage.attack_frame, expected.attack_frame);
    EXPECT_EQ(stage.draw_shift_x, expected.shift);
    EXPECT_EQ(stage.draw_shift_y, expected.shift);
    EXPECT_EQ(hit_rects[0].left, 40 - expected.shift) << "the hit rectangle moves with it";
    EXPECT_EQ(hit_rects[0].top, 130 - expected.shift);
  }
  EXPECT_EQ(key_pressed[kScanSpace], 0) << "cleared in the sixth frame";
  hero_steps();
  EXPECT_EQ(stage.hero_frame, 0);
  EXPECT_EQ(stage.attack_frame, 7);
}

TEST_F(HeroAttack, PressDuringTheSequenceIsAbsorbed) {
  key_pressed[kScanSpace] = 1;
  for (int frame = 0; frame < 6; frame++) {
    // The flag is still 1 from the first press, so this changes nothing, and the sixth frame
    // clears it for both.
    if (frame == 3) key_pressed[kScanSpace] = 1;
    hero_steps();
  }
  EXPECT_EQ(key_pressed[kScanSpace], 0);
  EXPECT_EQ(stage.attack_frame, 7);
}

TEST_F(HeroAttack, DuringAJumpSlotElevenIsDrawnShifted) {
  key_pressed[kScanSpace] = 1;
  key_down[kScanAlt] = 1;
  // The attack step chooses slot 7 and its shift, then the jump step writes slot 11 over the pose
  // but leaves the shift.
  hero_steps();
  EXPECT_EQ(stage.hero_frame, 11);
  EXPECT_EQ(stage.draw_shift_x, 12);
  EXPECT_EQ(stage.attack_frame, 8) << "the sequence still advances";
}

// The top, 92, comes in the eighth step. The end-to-end jump tests keep their own copy of these
// heights, so a change to the arc must reach both.
const int16_t kJumpHeights[kJumpSteps] = {123, 116, 110, 104, 100, 96,  94,  92,
                                          94,  96,  100, 104, 110, 116, 123, 130};

class HeroJump : public StageTest {};

TEST_F(HeroJump, AltSeenInOneFrameGivesAWholeJump) {
  key_down[kScanAlt] = 1;
  for (int step = 0; step < kJumpSteps; step++) {
    hero_steps();
    key_down[kScanAlt] = 0;
    EXPECT_EQ(stage.hero_y, kJumpHeights[step]) << "step " << step;
    EXPECT_EQ(stage.hero_frame, 11);
    EXPECT_EQ(stage.jumping, step < kJumpSteps - 1 ? 1 : 0);
  }
  EXPECT_EQ(stage.jump_step, 0);
  hero_steps();
  EXPECT_EQ(stage.hero_y, 130);
  EXPECT_EQ(stage.hero_frame, 0) << "the walk cycle resumes at slot 0";
}

TEST_F(HeroJump, AltHeldJumpsBackToBack) {
  // The landing step clears jumping, so the next frame's start_jump sees Alt at once: y goes from
  // 130 in frame 15 to 123 in frame 16.
  key_down[kScanAlt] = 1;
  for (int frame = 0; frame < 3 * kJumpSteps; frame++) {
    hero_steps();
    EXPECT_EQ(stage.hero_y, kJumpHeights[frame % kJumpSteps]) << "frame " << frame;
    EXPECT_EQ(stage.hero_frame, 11);
  }
}

TEST_F(HeroJump, WalkingDuringAJumpKeepsTheCycleStill) {
  key_down[kScanAlt] = 1;
  key_down[kScanRight] = 1;
  hero_steps();
  key_down[kScanAlt] = 0;
  // In each of these frames the walk adds 4 to x and steps the cycle, but the jump step, which
  // runs last, writes slot 11 again.
  for (int step = 1; step < kJumpSteps; step++) hero_steps();
  EXPECT_EQ(stage.hero_x, 4 * kJumpSteps);
  EXPECT_EQ(stage.hero_frame, 11);
  hero_steps();
  EXPECT_EQ(stage.hero_frame, 0) << "11 + 1 wraps to 0";
}

}  // namespace
