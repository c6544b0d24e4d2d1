// The stage's edges through the real binary: Right held walks out at the right edge of both
// stages without drawing the exit frame; Left stops at -4; both arrows at 296 stand still.
#include <gtest/gtest.h>

#include "frame_composer.h"
#include "game_run.h"
#include "key_plan.h"

namespace e2e {
namespace {

// The first frame of a stage, counted over the whole run, in a probe that reaches it.
int first_frame_of_stage(const GameRun& run, int stage) {
  for (size_t i = 0; i < run.frames.size(); i++)
    if (run.frames[i].stage == stage) return static_cast<int>(i) + 1;
  return 0;
}

int presented(const std::vector<Frame>& frames) {
  int n = 0;
  for (const Frame& f : frames) n += f.present ? 1 : 0;
  return n;
}

TEST(StageEdges, RightHeldLeavesBothStagesAtTheRightEdge) {
  RunFolder folder("right-edge");
  KeyPlan plan(folder);
  plan.at_frame(1, "down right");
  // The stage's set-up clears the key tables: a held key counts again only from its next
  // make code, as the keyboard's repeat sends it.
  const int second = first_frame_of_stage(plan.probe(20000), 2);
  ASSERT_GT(second, 0);
  plan.at_frame(second, "down right");
  const GameRun run = plan.probe(60000, true);
  ASSERT_EQ(run.status, 0) << run.errors;

  FrameComposer composer;
  const char* pictures[] = {"stage.pcx", "stage1.pcx"};
  for (int stage = 1; stage <= 2; stage++) {
    SCOPED_TRACE(pictures[stage - 1]);
    const std::vector<Frame> frames = run.stage_frames(stage);
    ASSERT_EQ(frames.size(), 75u) << "74 steps of 4 pixels, then the exit";
    EXPECT_EQ(presented(frames), 74) << "nothing of the exit frame is presented";
    const Frame& last = frames[73];
    ASSERT_FALSE(last.hit) << "the hero has passed the monster";
    const auto expected =
        composer.stage(pictures[stage - 1], walking_monster(74), Placed{74 % 7, 296, 130});
    EXPECT_EQ(differences(run.picture_of(last).pixels, expected), "");
  }
  // Until the second stage presents, the screen keeps the first stage's last frame.
  const Frame second_first = run.stage_frames(2).front();
  const Picture kept = run.picture_at(second_first.present.value() - 1);
  EXPECT_EQ(differences(kept.pixels,
                        composer.stage("stage.pcx", walking_monster(74), Placed{74 % 7, 296, 130})),
            "");

  ASSERT_GE(run.trace.size(), 2u);
  const TraceEvent& mode = run.trace[run.trace.size() - 2];
  EXPECT_EQ(mode.ev, "mode");
  EXPECT_EQ(mode.number("mode"), 3);
  EXPECT_EQ(run.trace.back().ev, "exit");
  EXPECT_EQ(run.trace.back().number("status"), 0);
}

// Left held from the first frame: 0 to -4, then nothing; Right from -4 to the edge, where
// Left held as well keeps the hero at 296 until it is let go.
TEST(StageEdges, LeftStopsAtMinusFourAndBothArrowsStandAt296) {
  RunFolder folder("left-edge");
  KeyPlan plan(folder);
  plan.at_frame(1, "down left");
  plan.at_frame(4, "up left");
  plan.at_frame(5, "down right");
  plan.at_frame(80, "down left");
  plan.at_frame(85, "up left");
  const int second = first_frame_of_stage(plan.probe(20000), 2);
  ASSERT_GT(second, 0);
  plan.at_frame(second, "down esc");
  const GameRun run = plan.probe(60000, true);
  ASSERT_EQ(run.status, 255) << run.errors;

  const std::vector<Frame> frames = run.stage_frames(1);
  ASSERT_EQ(frames.size(), 85u) << "the exit comes in the first frame without Left";
  FrameComposer composer;
  struct Expected {
    int frame;
    Placed hero;
  };
  const Expected expected[] = {
      {1, {6, -4, 130}}, {2, {6, -4, 130}},   {4, {6, -4, 130}},   {5, {0, 0, 130}},
      {6, {1, 4, 130}},  {79, {4, 296, 130}}, {80, {4, 296, 130}}, {84, {4, 296, 130}},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE("frame " + std::to_string(e.frame));
    const Frame& f = frames[e.frame - 1];
    ASSERT_FALSE(f.hit);
    EXPECT_EQ(differences(run.picture_of(f).pixels,
                          composer.stage("stage.pcx", walking_monster(e.frame), e.hero)),
              "");
  }
}

}  // namespace
}  // namespace e2e
