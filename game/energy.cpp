// Energy: 500 at every stage start, one less for every frame of contact, shown with the value
// it had before the hit; a hit that finds it below 0 is game over.
#include "game/energy.h"

#include "assets/font.h"
#include "assets/sound.h"
#include "input/keyboard.h"
#include "machine/int16.h"
#include "machine/services.h"
#include "video/pages.h"

constexpr int16_t kEnergyBonus = 100;
constexpr uint8_t kTextColour = 4;
constexpr uint16_t kGameOverHoldMs = 2000;

void start_energy(StageState& stage) {
  stage.hit_slot = 0;
  stage.energy = kStartEnergy;
  stage.energy_text[0] = '\0';
}

// Wraps at the 16-bit limit: the 323rd frame from 500 brings 32800, that is -32736. Nothing
// shows the new value until the next hit.
void add_energy_bonus(StageState& stage) {
  if (key_down[kScanG]) stage.energy = add16(stage.energy, kEnergyBonus);
}

// The text is made before the decrement, so the first hit shows 500. The sound blocks the
// frame for its 40 ms, between the label and the number.
bool react_to_hit(StageState& stage) {
  format_decimal(stage.energy, stage.energy_text, 10);
  if (stage.energy < 0) return false;
  stage.energy = sub16(stage.energy, 1);
  draw_text(140, 60, "ENERGY=", kTextColour);
  play_sound_file("OK.SND");
  draw_text(228, 60, stage.energy_text, kTextColour);
  return true;
}

// The game-over lines go over this frame's hero and monster and are held on screen for two
// seconds. The font has no lower case, so of " energy=" only the "=" shows.
void show_game_over(const StageState& stage) {
  draw_text(140, 70, " GAME OVER", kTextColour);
  draw_text(100, 80, " energy=", kTextColour);
  draw_text(140, 80, stage.energy_text, kTextColour);
  present_frame();
  wait_ms(kGameOverHoldMs);
}
