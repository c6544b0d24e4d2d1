// Shared by the game's unit tests: puts the static tables the stage steps read (key tables and
// hit rectangles) back to their start-of-program zeros, and starts a stage state.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "game/energy.h"
#include "game/hero.h"
#include "game/monsters.h"
#include "game/stage_state.h"
#include "input/keyboard.h"
#include "video/sprite_place.h"

class StageTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < 128; k++) {
      key_down[k] = 0;
      key_pressed[k] = 0;
    }
    for (HitRect& r : hit_rects) r = {0, 0, 0, 0};
    start_hero(stage);
    start_monsters(stage);
    start_energy(stage);
  }

  // Steps 3 to 8 of the frame cycle, the hero's, in their order.
  bool hero_steps() {
    walk_left(stage);
    if (walk_right(stage)) return true;
    start_jump(stage);
    wrap_walk_cycle(stage);
    step_attack(stage);
    step_jump(stage);
    return false;
  }

  StageState stage{};
};

// A readable test name from a case's description: its words run together, capitalised.
inline std::string case_name(const char* what) {
  std::string name;
  bool capital = true;
  for (const char* p = what; *p; p++) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      capital = false;
    } else {
      capital = true;
    }
  }
  return name;
}
