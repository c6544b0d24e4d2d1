// The energy steps of the frame cycle: the G bonus, the reaction to a hit and game over.
#pragma once

#include "game/stage_state.h"

constexpr int16_t kStartEnergy = 500;

void start_energy(StageState& stage);
void add_energy_bonus(StageState& stage);
// False when the hit finds the energy already below 0: game over.
bool react_to_hit(StageState& stage);
void show_game_over(const StageState& stage);
