// The monsters' steps of the frame cycle: all five walk in from the right and animate; only
// monster 3 is drawn, and only it can be touched and killed.
#pragma once
#include <cstdint>

#include "game/stage_state.h"

struct MonsterStart {
  int16_t x;
  int16_t frame;
  int16_t dying;
};

extern const MonsterStart monster_start[kMonsterCount];

constexpr int16_t kMonsterY = 132;
constexpr int16_t kMonsterHitSlot = 4;
constexpr int kDrawnMonster = 3;

void start_monsters(StageState& stage);
void update_monsters(StageState& stage);
void draw_monster(const StageState& stage);
