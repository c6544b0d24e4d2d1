// The hero: four pixels a step between the edges, a seven-pose walk cycle, a 16-frame jump and
// a six-frame attack sequence drawn 12 pixels up and left.
#include "game/hero.h"

#include "input/keyboard.h"
#include "machine/int16.h"
#include "video/sprite_place.h"

// Subtracted from hero_y, one per frame: up 38 pixels, then back down to where the jump began.
const int16_t jump_deltas[kJumpSteps] = {7, 7, 6, 6, 4, 4, 2, 2, -2, -2, -4, -4, -6, -6, -7, -7};

constexpr int16_t kHeroStep = 4;
constexpr int16_t kGroundY = 130;
constexpr int16_t kLastWalkFrame = 6;
constexpr int16_t kFirstAttackFrame = 7;
constexpr int16_t kLastAttackFrame = 12;
constexpr int16_t kJumpFrame = 11;
constexpr int16_t kAttackShift = 12;
constexpr int16_t kRightEdge = 295;
constexpr int16_t kHeroHitSlot = 0;

void start_hero(StageState& stage) {
  stage.hero_x = 0;
  stage.hero_y = kGroundY;
  stage.hero_frame = 0;
  stage.attack_frame = kFirstAttackFrame;
  stage.jumping = 0;
  stage.jump_step = 0;
  stage.draw_shift_x = 0;
  stage.draw_shift_y = 0;
}

// From 0 the hero steps to -4, past the edge; from there Left does nothing at all.
void walk_left(StageState& stage) {
  if (key_down[kScanLeft] && stage.hero_x >= 0) {
    stage.hero_x = sub16(stage.hero_x, kHeroStep);
    if (stage.jumping == 0) stage.hero_frame = sub16(stage.hero_frame, 1);
  }
}

// Tested after Left, so with both arrows held at 296 Left has already brought the hero to 292
// and the stage goes on.
bool walk_right(StageState& stage) {
  if (!key_down[kScanRight]) return false;
  if (stage.hero_x >= kRightEdge) return true;
  stage.hero_x = add16(stage.hero_x, kHeroStep);
  if (stage.jumping == 0) stage.hero_frame = add16(stage.hero_frame, 1);
  return false;
}

// While a jump runs this changes nothing; Alt still held when one ends starts the next.
void start_jump(StageState& stage) {
  if (key_down[kScanAlt]) stage.jumping = 1;
}

// Also turns the jump's slot 11 (10 or 12 after a walking step) back into slot 0.
void wrap_walk_cycle(StageState& stage) {
  if (stage.hero_frame > kLastWalkFrame) stage.hero_frame = 0;
  if (stage.hero_frame < 0) stage.hero_frame = kLastWalkFrame;
}

// The Space latch stays set for the whole sequence and is cleared in its sixth frame, so a
// press during the sequence is absorbed by it.
void step_attack(StageState& stage) {
  if (!key_pressed[kScanSpace]) return;
  stage.draw_shift_x = kAttackShift;
  stage.draw_shift_y = kAttackShift;
  stage.hero_frame = stage.attack_frame;
  stage.attack_frame = add16(stage.attack_frame, 1);
  if (stage.attack_frame > kLastAttackFrame) {
    stage.draw_shift_x = 0;
    stage.draw_shift_y = 0;
    stage.attack_frame = kFirstAttackFrame;
    stage.hero_frame = 0;
    key_pressed[kScanSpace] = 0;
  }
}

// Comes after the attack step, so a jump shows slot 11 even during an attack.
void step_jump(StageState& stage) {
  if (stage.jumping != 1) return;
  stage.hero_y = sub16(stage.hero_y, jump_deltas[stage.jump_step]);
  stage.jump_step = add16(stage.jump_step, 1);
  stage.hero_frame = kJumpFrame;
  if (stage.jump_step > kJumpSteps - 1) {
    stage.jump_step = 0;
    stage.jumping = 0;
  }
}

void draw_hero(const StageState& stage) {
  place_sprite(kHeroHitSlot, stage.hero_frame, sub16(stage.hero_x, stage.draw_shift_x),
               sub16(stage.hero_y, stage.draw_shift_y));
}
