// The stage: set-up, then one fixed order of steps per frame until the hero leaves at the right
// edge, a hit finds the energy below 0, or Esc ends the program.
#include "game/stage.h"

#include "assets/font.h"
#include "assets/pcx.h"
#include "game/collision.h"
#include "game/energy.h"
#include "game/hero.h"
#include "game/monsters.h"
#include "input/keyboard.h"
#include "machine/services.h"
#include "video/pages.h"
#include "video/sprite_bank.h"
#include "video/video_mode.h"

constexpr uint16_t kFrameDelayMs = 50;
constexpr int16_t kLastTestedSlot = 4;

// The handler is installed first, so keys pressed while the pictures load already count. The
// screen is not cleared: it shows what it showed before in the new picture's colours.
void set_up_stage(StageState& stage, const char* picture_name) {
  start_hero(stage);
  start_monsters(stage);
  start_energy(stage);
  install_keyboard();
  create_pages();
  load_picture_to_page(picture_name, kBackPage);
  load_picture_to_page(picture_name, kBackgroundPage);
  load_font();
}

// The right-edge exit leaves before anything of its frame is drawn; game over draws its lines
// instead of this frame's energy display.
bool run_frame(StageState& stage) {
  add_energy_bonus(stage);
  if (key_down[kScanEsc]) quit_game();
  walk_left(stage);
  if (walk_right(stage)) return false;
  start_jump(stage);
  wrap_walk_cycle(stage);
  step_attack(stage);
  step_jump(stage);
  update_monsters(stage);
  draw_monster(stage);
  draw_hero(stage);
  stage.hit_slot = find_hit(kLastTestedSlot);
  if (stage.hit_slot != 0 && !react_to_hit(stage)) {
    show_game_over(stage);
    return false;
  }
  present_frame();
  wait_ms(kFrameDelayMs);
  return true;
}

void run_stage(const char* picture_name) {
  StageState stage;
  set_up_stage(stage, picture_name);
  while (run_frame(stage)) {
  }
  release_pages();
}

// The pages are not released: they end with the process.
void quit_game() {
  release_sprites();
  restore_keyboard();
  set_video_mode(kModeText);
  exit_program(-1);
}
