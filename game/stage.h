// One stage on one stage picture, and the way out of the program with Esc.
#pragma once

#include "game/stage_state.h"

// Returns after the right-edge exit or game over, with the pages released and the keyboard
// handler still installed. Does not return when the player quits.
void run_stage(const char* picture_name);
// The stage's start: state, keyboard handler, pages, the picture in both pages, the font.
void set_up_stage(StageState& stage, const char* picture_name);
// One frame of the cycle; false when the stage has ended.
bool run_frame(StageState& stage);
[[noreturn]] void quit_game();
