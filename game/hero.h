// The hero's steps of the frame cycle: walking, the stage edges, jumping, attacking, drawing.
#pragma once
#include <cstdint>

#include "game/stage_state.h"

constexpr int kJumpSteps = 16;
extern const int16_t jump_deltas[kJumpSteps];

void start_hero(StageState& stage);
void walk_left(StageState& stage);
// True when Right is held at the right edge: the stage ends before anything is drawn.
bool walk_right(StageState& stage);
void start_jump(StageState& stage);
void wrap_walk_cycle(StageState& stage);
void step_attack(StageState& stage);
void step_jump(StageState& stage);
void draw_hero(const StageState& stage);
