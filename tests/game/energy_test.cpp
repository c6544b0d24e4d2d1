// Energy: the G bonus wraps at 16 bits, and each hit shows the value before its decrement,
// plays the effect once and ends the stage when it finds the energy below 0.
#include "game/energy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "assets/font.h"
#include "game_tables.h"
#include "machine/machine.h"
#include "video/pages.h"

namespace {

// The bonus tests need only the stage state and the key table; the hit tests add an emulated
// machine, so that drawing, sound and elapsed time can be checked too. react_to_hit sets the
// energy text and returns whether the stage goes on; when it returns false, show_game_over can put
// the final lines on the screen. The set-up starts each test with an energy of 500.
class EnergyBonus : public StageTest {};

TEST_F(EnergyBonus, AddsOneHundredWhileGIsHeld) {
  add_energy_bonus(stage);
  EXPECT_EQ(stage.energy, 500) << "G not held";
  key_down[kScanG] = 1;
  add_energy_bonus(stage);
  EXPECT_EQ(stage.energy, 600);
  EXPECT_STREQ(stage.energy_text, "") << "the bonus shows nothing by itself";
}

TEST_F(EnergyBonus, The323rdFrameWrapsNegative) {
  key_down[kScanG] = 1;
  // 500 + 322 * 100 = 32700 still fits in 16 signed bits; the next 100 gives 32800, stored as
  // 32800 - 65536 = -32736.
  for (int frame = 0; frame < 322; frame++) add_energy_bonus(stage);
  EXPECT_EQ(stage.energy, 32700);
  add_energy_bonus(stage);
  EXPECT_EQ(stage.energy, -32736) << "32800 wraps";
}

class SoundOpens : public vpc::MachineObserver {
 public:
  // An open of the effect's file stands for one playing, so the count holds only while each
  // playing opens the file again.
  void on_open(vpc::Ticks, const std::string& name) override {
    if (name == "OK.SND") plays++;
  }
  int plays = 0;
};

// A machine with the game's data, the stage's pages and its font, as at a stage's set-up.
class HitReaction : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    const char* data = std::getenv("PK_DATA_DIR");
    ASSERT_NE(data, nullptr) << "PK_DATA_DIR is set by ctest";
    machine = std::make_unique<vpc::Machine>(data);
    machine->add_observer(&sounds);
    scope = std::make_unique<vpc::MachineScope>(*machine);
    create_pages();
    load_font();
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a failed assertion in SetUp, so the machine may be
    // missing here. The rest undoes SetUp backwards: the pages, then the scope, which was built on
    // the machine, then the machine.
    if (machine) release_pages();
    scope.reset();
    machine.reset();
  }

  // Whether anything was drawn into the page (all zeros before) in the 8 rows from y, columns
  // x to x + w - 1.
  static bool drawn(const uint8_t* page, int x, int y, int w) {
    for (int row = y; row < y + 8; row++)
      for (int col = x; col < x + w; col++)
        if (page[320 * row + col] != 0) return true;
    return false;
  }

  SoundOpens sounds;
  std::unique_ptr<vpc::Machine> machine;
  std::unique_ptr<vpc::MachineScope> scope;
};

TEST_F(HitReaction, ShowsTheEnergyBeforeTheDecrement) {
  EXPECT_TRUE(react_to_hit(stage));
  EXPECT_STREQ(stage.energy_text, "500");
  EXPECT_EQ(stage.energy, 499);
  EXPECT_EQ(sounds.plays, 1);
  EXPECT_TRUE(drawn(pages[kBackPage], 140, 60, 56)) << "ENERGY=";
  EXPECT_TRUE(drawn(pages[kBackPage], 228, 60, 24)) << "the number";
  EXPECT_EQ(machine->now(), 40 * vpc::kTicksPerMs) << "twenty notes of 1 ms on and 1 ms off";
}

TEST_F(HitReaction, The502ndHitEndsTheStage) {
  // Hit 1 shows 500 and hit 501 shows 0, which leaves -1 for hit 502 to find.
  for (int hit = 1; hit <= 501; hit++) {
    ASSERT_TRUE(react_to_hit(stage)) << "hit " << hit;
    ASSERT_EQ(std::string(stage.energy_text), std::to_string(501 - hit));
  }
  EXPECT_EQ(stage.energy, -1);
  // The earlier hits drew in these rows, so without a cleared page the last check could not tell
  // old text from new.
  fill_bytes(pages[kBackPage], 0, kPageBytes);
  EXPECT_FALSE(react_to_hit(stage));
  EXPECT_STREQ(stage.energy_text, "-1");
  EXPECT_EQ(stage.energy, -1) << "game over takes nothing";
  EXPECT_EQ(sounds.plays, 501) << "and plays nothing";
  EXPECT_FALSE(drawn(pages[kBackPage], 140, 60, 120)) << "and draws nothing";
}

TEST_F(HitReaction, WrappedBonusEndsTheStageAtTheNextHit) {
  stage.energy = -32736;
  EXPECT_FALSE(react_to_hit(stage));
  EXPECT_STREQ(stage.energy_text, "-32736");
}

TEST_F(HitReaction, GameOverShowsItsLinesForTwoSeconds) {
  stage.energy = -1;
  // With the energy below 0 this sets the text to -1 and plays nothing, so the clock read at the
  // end holds the two seconds alone.
  react_to_hit(stage);
  show_game_over(stage);
  const uint8_t* screen = machine->vram().data();
  EXPECT_TRUE(drawn(screen, 148, 70, 32)) << "GAME";
  EXPECT_FALSE(drawn(screen, 140, 70, 8)) << "the leading space";
  EXPECT_FALSE(drawn(screen, 100, 80, 40)) << "lower case draws nothing";
  EXPECT_TRUE(drawn(screen, 140, 80, 16)) << "-1";
  EXPECT_TRUE(drawn(screen, 156, 80, 8)) << "the = of energy=";
  EXPECT_FALSE(drawn(pages[kBackPage], 140, 70, 80)) << "the back page is refreshed";
  EXPECT_EQ(machine->now(), 2000 * vpc::kTicksPerMs);
}

}  // namespace
