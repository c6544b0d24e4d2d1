// Contact through the real binary: every frame of contact costs one energy and shows it with
// the sound; an attack kills monster 3, which comes back at x 320; and the G bonus, wrapped
// negative, makes the next hit end the stage with game over.
#include <gtest/gtest.h>

#include <string>

#include "frame_composer.h"
#include "game_run.h"
#include "key_plan.h"
#include "machine/int16.h"

namespace e2e {
namespace {

// The frames of stage one in which the hero, standing at 0, touches the walking monster 3:
// the two inclusive rectangles overlap with strict comparisons.
std::vector<int> expected_contacts(const FrameComposer& composer, int frames) {
  const SpriteSize hero = composer.size(0);
  std::vector<int> contacts;
  for (int k = 1; k <= frames; k++) {
    const Placed m = walking_monster(k);
    const SpriteSize size = composer.size(m.sprite);
    if (m.x + size.width - 1 > 0 && m.x < hero.width - 1 && m.y + size.height - 1 > 130 &&
        m.y < 130 + hero.height - 1)
      contacts.push_back(k);
  }
  return contacts;
}

std::vector<int> hit_frames(const std::vector<Frame>& frames) {
  std::vector<int> hits;
  for (size_t i = 0; i < frames.size(); i++)
    if (frames[i].hit) hits.push_back(static_cast<int>(i) + 1);
  return hits;
}

std::vector<Text> energy_display(int energy) {
  return {{140, 60, "ENERGY="}, {228, 60, std::to_string(energy)}};
}

// Only the rows of the texts, 56 to 99, where neither the hero nor a monster ever reaches.
std::vector<uint8_t> text_rows(const std::vector<uint8_t>& picture) {
  return std::vector<uint8_t>(picture.begin() + 320 * 56, picture.begin() + 320 * 100);
}

TEST(Contact, EachFrameOfContactCostsOneEnergy) {
  RunFolder folder("contact");
  KeyPlan plan(folder);
  const GameRun run = plan.probe(30000, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  FrameComposer composer;
  const std::vector<Frame> frames = run.stage_frames(1);
  const std::vector<int> contacts = expected_contacts(composer, static_cast<int>(frames.size()));
  ASSERT_FALSE(contacts.empty());
  ASSERT_LT(contacts.back(), static_cast<int>(frames.size())) << "the monster has walked past";
  EXPECT_EQ(hit_frames(frames), contacts);

  for (size_t n = 0; n < contacts.size(); n++) {
    const int k = contacts[n];
    SCOPED_TRACE("hit " + std::to_string(n + 1) + ", frame " + std::to_string(k));
    const Frame& f = frames[k - 1];
    EXPECT_NEAR(f.present.value() - f.start, 40, 0.001) << "twenty notes of 2 ms";
    EXPECT_EQ(differences(run.picture_of(f).pixels,
                          composer.stage("stage.pcx", walking_monster(k), Placed{0, 0, 130},
                                         energy_display(500 - static_cast<int>(n)))),
              "");
  }
  const int after = contacts.back() + 1;
  EXPECT_EQ(differences(run.picture_of(frames[after - 1]).pixels,
                        composer.stage("stage.pcx", walking_monster(after), Placed{0, 0, 130})),
            "")
      << "the display goes with the contact";
}

// Space in the frame after the first contact: the kill test sees that contact and the latch.
TEST(Contact, AttackKillsMonsterThreeAndItComesBackAt320) {
  RunFolder folder("kill");
  FrameComposer composer;
  const int c = expected_contacts(composer, 400).front();
  KeyPlan plan(folder);
  plan.at_frame(c + 1, "down space");
  plan.at_frame(c + 2, "up space");
  const GameRun run = plan.probe(30000, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  const std::vector<Frame> frames = run.stage_frames(1);
  ASSERT_EQ(hit_frames(frames).front(), c);

  // The dying monster counts on from the pose it had and keeps walking until the count
  // passes 16; in that frame it stands at 320, drawn from the empty slot 17.
  const Placed attack[] = {{7, -12, 118},  {8, -12, 118},  {9, -12, 118},
                           {10, -12, 118}, {11, -12, 118}, {0, 0, 130}};
  auto hero_at = [&](int k) { return k - c <= 6 ? attack[k - c - 1] : Placed{0, 0, 130}; };
  int16_t sprite = walking_monster(c).sprite;
  int hits = 1;
  int k = c + 1;
  for (; sprite < 17; k++) {
    sprite++;
    SCOPED_TRACE("frame " + std::to_string(k));
    const Placed monster{sprite, static_cast<int16_t>(sprite > 16 ? 320 : 370 - 2 * k), 132};
    const Frame& f = frames[k - 1];
    const std::vector<Text> texts = f.hit ? energy_display(500 - hits) : std::vector<Text>{};
    hits += f.hit ? 1 : 0;
    EXPECT_EQ(differences(run.picture_of(f).pixels,
                          composer.stage("stage.pcx", monster, hero_at(k), texts)),
              "");
  }
  ASSERT_FALSE(frames[k - 1].hit);
  EXPECT_EQ(differences(run.picture_of(frames[k - 1]).pixels,
                        composer.stage("stage.pcx", Placed{12, 318, 132}, hero_at(k))),
            "")
      << "it walks in again from 318";
}

// G held from the first frame; each contact is met with an attack, so the monster keeps
// coming back, until a hit finds the wrapped energy below 0.
TEST(Contact, BonusWrappedNegativeEndsTheStageWithGameOver) {
  RunFolder folder("game-over");
  KeyPlan plan(folder);
  plan.at_frame(1, "down g");
  GameRun run;
  int answered = 0;
  for (int round = 0; round < 6; round++) {
    run = plan.probe(80000);
    const std::vector<Frame> frames = run.stage_frames(1);
    ASSERT_FALSE(frames.empty());
    if (frames.back().game_over) break;
    int first = 0;
    for (size_t i = answered; i < frames.size() && first == 0; i++)
      if (frames[i].hit && (i == 0 || !frames[i - 1].hit)) first = static_cast<int>(i) + 1;
    ASSERT_GT(first, 0) << "no contact left to answer";
    plan.at_frame(first + 1, "down space");
    plan.at_frame(first + 2, "up space");
    answered = first;
  }
  ASSERT_TRUE(run.stage_frames(1).back().game_over);
  // Stage two starts afresh, with G counted as up and the energy at 500.
  int second = 0;
  for (size_t i = 0; i < run.frames.size() && second == 0; i++)
    if (run.frames[i].stage == 2) second = static_cast<int>(i) + 1;
  plan.at_frame(second, "down right");
  run = plan.probe(120000, true);
  ASSERT_EQ(run.status, 0) << run.errors;

  const std::vector<Frame> frames = run.stage_frames(1);
  const Frame& over = frames.back();
  ASSERT_TRUE(over.game_over);
  EXPECT_FALSE(over.hit) << "game over comes before the sound";
  const int before = static_cast<int>(hit_frames(frames).size());
  const int16_t energy = word(500 + 100 * static_cast<int>(frames.size()) - before);
  ASSERT_LT(energy, 0);
  FrameComposer composer;
  const auto expected = composer.stage(
      "stage.pcx", std::nullopt, Placed{17, 0, 0},
      {{140, 70, " GAME OVER"}, {100, 80, " energy="}, {140, 80, std::to_string(energy)}});
  EXPECT_EQ(text_rows(run.picture_at(over.present.value() + 1000).pixels), text_rows(expected))
      << "held for two seconds, without the energy display";

  const std::vector<Frame> second_stage = run.stage_frames(2);
  const std::vector<int> hits = hit_frames(second_stage);
  ASSERT_FALSE(hits.empty());
  const auto first_hit =
      composer.stage("stage1.pcx", std::nullopt, Placed{17, 0, 0}, energy_display(500));
  EXPECT_EQ(text_rows(run.picture_of(second_stage[hits.front() - 1]).pixels), text_rows(first_hit));
}

}  // namespace
}  // namespace e2e
