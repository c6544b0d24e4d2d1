// The state of one stage: the hero, the five monsters, the collision result and the energy.
// It lives in run_stage and starts from the same values at every stage.
#pragma once
#include <cstdint>

constexpr int kMonsterCount = 5;
constexpr int kEnergyTextBytes = 10;

struct StageState {
  int16_t hero_x;        // left column of the hero when not shifted for an attack
  int16_t hero_y;        // top row of the hero: 130 on the ground, 92 at the top of a jump
  int16_t hero_frame;    // sprite slot drawn for the hero
  int16_t attack_frame;  // sprite slot of the next attack picture, 7 to 12
  int16_t jumping;       // 1 while a jump runs
  int16_t jump_step;     // index into jump_deltas of the next step
  int16_t draw_shift_x;  // how far left of hero_x the hero is drawn
  int16_t draw_shift_y;  // how far above hero_y the hero is drawn

  int16_t monster_x[kMonsterCount];
  int16_t monster_frame[kMonsterCount];
  int16_t monster_dying[kMonsterCount];

  int16_t hit_slot;  // the latest collision result: 0, or the hit slot touched
  int16_t energy;
  char energy_text[kEnergyTextBytes];  // the energy as decimal text, made at each hit
};
