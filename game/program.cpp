// The program entry: the graphics mode, the title, the sprite bank, the two stages and the
// text mode. Each stage leads on to the next however it ended, unless Esc quit the game.
#include "game/program.h"

#include "game/stage.h"
#include "game/title.h"
#include "input/keyboard.h"
#include "video/sprite_bank.h"
#include "video/video_mode.h"

// run_stage leaves its keyboard handler installed; it is taken out here after each stage.
// The normal end sets no status of its own: the program returns, and the process ends with 0.
void program_entry() {
  set_video_mode(kModeGraphics);
  title_screen();
  load_hero_sprites();
  load_monster_sprites();
  run_stage("stage.pcx");
  restore_keyboard();
  run_stage("stage1.pcx");
  restore_keyboard();
  release_sprites();
  set_video_mode(kModeText);
}
