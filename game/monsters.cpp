// The monsters: two pixels left a frame through a three-pose walk; a killed one counts on
// through its two dying poses and comes back at the right edge.
#include "game/monsters.h"

#include "input/keyboard.h"
#include "machine/int16.h"
#include "video/sprite_place.h"

// Frame 20 turns into the first walking pose, 12, at the first update.
const MonsterStart monster_start[kMonsterCount] = {
    {320, 20, 0}, {370, 20, 0}, {380, 20, 0}, {370, 20, 0}, {380, 20, 0},
};

constexpr int16_t kMonsterStep = 2;
constexpr int16_t kFirstWalkFrame = 12;
constexpr int16_t kLastWalkFrame = 14;
constexpr int16_t kLastDyingFrame = 16;
constexpr int16_t kReturnX = 320;

void start_monsters(StageState& stage) {
  for (int i = 0; i < kMonsterCount; i++) {
    stage.monster_x[i] = monster_start[i].x;
    stage.monster_frame[i] = monster_start[i].frame;
    stage.monster_dying[i] = monster_start[i].dying;
  }
}

// The kill test reads hit_slot before this frame's collision test, so it is the previous
// frame's contact, and it reads the Space latch after the attack step may have cleared it.
// A monster that comes back keeps its frame, 17 or more (an empty slot), for that one frame;
// one that is never killed walks off to the left for ever and its x wraps at 16 bits.
void update_monsters(StageState& stage) {
  for (int i = 0; i < kMonsterCount; i++) {
    stage.monster_frame[i] = add16(stage.monster_frame[i], 1);
    stage.monster_x[i] = sub16(stage.monster_x[i], kMonsterStep);
    if (i + 1 == stage.hit_slot && key_pressed[kScanSpace]) stage.monster_dying[i] = 1;
    if (stage.monster_dying[i] == 0 && stage.monster_frame[i] > kLastWalkFrame)
      stage.monster_frame[i] = kFirstWalkFrame;
    if (stage.monster_frame[i] > kLastDyingFrame) {
      stage.monster_x[i] = kReturnX;
      stage.monster_dying[i] = 0;
    }
  }
}

// The others move but are never drawn or tested. The rectangle is recorded even while the
// monster is wholly off the screen.
void draw_monster(const StageState& stage) {
  place_sprite(kMonsterHitSlot, stage.monster_frame[kDrawnMonster], stage.monster_x[kDrawnMonster],
               kMonsterY);
}
