// Composing expected pictures from the data files with the game's own drawing.
#include "frame_composer.h"

#include <cstdlib>
#include <stdexcept>

#include "assets/font.h"
#include "assets/pcx.h"
#include "machine/screen.h"
#include "video/pages.h"
#include "video/palette.h"
#include "video/sprite_place.h"
#include "video/video_mode.h"

namespace e2e {

// Frames count from 1. The sprite cycles through 12, 13 and 14 while x falls by 2 a frame: k = 1
// gives sprite 12 at 368, k = 3 gives 14 at 364, and k = 4 is back to 12 at 362.
Placed walking_monster(int k) {
  return Placed{static_cast<int16_t>(12 + (k - 1) % 3), static_cast<int16_t>(370 - 2 * k), 132};
}

FrameComposer::FrameComposer() {
  const char* data = std::getenv("PK_DATA_DIR");
  if (data == nullptr) throw std::runtime_error("PK_DATA_DIR is not set (ctest sets it)");
  machine_ = std::make_unique<vpc::Machine>(data);
  // The video calls below take no machine argument, so the scope over this one has to be in place
  // before the first of them.
  scope_ = std::make_unique<vpc::MachineScope>(*machine_);
  set_video_mode(kModeGraphics);
  load_hero_sprites();
  load_monster_sprites();
  create_pages();
  load_font();
}

// The body runs before the members are destroyed, so pages and sprites are released while the
// machine and its scope still exist. The scope, declared last, then goes before the machine.
FrameComposer::~FrameComposer() {
  release_pages();
  release_sprites();
}

std::vector<uint8_t> FrameComposer::stage(const char* picture, std::optional<Placed> monster,
                                          Placed hero, const std::vector<Text>& texts) {
  // Loading the picture first starts each composition from a fresh background; whatever is drawn
  // later covers what came before.
  load_picture_to_page(picture, kBackPage);
  if (monster) place_sprite(4, monster->sprite, monster->x, monster->y);
  place_sprite(0, hero.sprite, hero.x, hero.y);
  for (const Text& t : texts) draw_text(t.x, t.y, t.text.c_str(), 4);
  return std::vector<uint8_t>(pages[kBackPage], pages[kBackPage] + kPageBytes);
}

std::vector<uint8_t> FrameComposer::title() {
  load_picture_to_screen("logo.pcx");
  const auto screen = machine_->vram();
  return std::vector<uint8_t>(screen.begin(), screen.end());
}

std::vector<uint8_t> FrameComposer::palette_of(const char* picture) {
  // Loading also fills the global palette read below. The spare page takes the pixels, leaving the
  // back page alone.
  load_picture_to_page(picture, kSparePage);
  std::vector<uint8_t> colours;
  for (uint8_t v : palette) colours.push_back(dac_to_8bit(v));
  return colours;
}

std::string differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
  if (actual.size() != expected.size()) return "the pictures differ in size";
  int count = 0;
  size_t first = 0;
  for (size_t i = 0; i < actual.size(); i++) {
    if (actual[i] == expected[i]) continue;
    if (count++ == 0) first = i;
  }
  // Pixels are stored row by row, 320 to a row, so a first difference at index 650 is reported as
  // (10, 2).
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % 320) +
         ", " + std::to_string(first / 320) + "): " + std::to_string(actual[first]) +
         " instead of " + std::to_string(expected[first]);
}

}  // namespace e2e
