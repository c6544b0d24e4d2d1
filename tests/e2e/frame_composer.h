// The pictures a run should show, composed with the game's own loaders, sprite placer and
// text drawing on a machine of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "video/sprite_bank.h"

namespace e2e {

struct Placed {
  int16_t sprite;
  int16_t x;
  int16_t y;
};

struct Text {
  int16_t x;
  int16_t y;
  std::string text;
};

// Monster 3 in frame k of a stage when it has not been killed.
Placed walking_monster(int k);

class FrameComposer {
 public:
  FrameComposer();
  ~FrameComposer();
  FrameComposer(const FrameComposer&) = delete;
  FrameComposer& operator=(const FrameComposer&) = delete;

  // A stage frame: the picture, the monster (hit slot 4), then the hero (slot 0), then texts.
  std::vector<uint8_t> stage(const char* picture, std::optional<Placed> monster, Placed hero,
                             const std::vector<Text>& texts = {});
  std::vector<uint8_t> title();
  // The picture's palette as the capture shows it, 8 bits a component.
  std::vector<uint8_t> palette_of(const char* picture);
  SpriteSize size(int16_t sprite) const { return sprite_sizes[sprite]; }

 private:
  std::unique_ptr<vpc::Machine> machine_;
  std::unique_ptr<vpc::MachineScope> scope_;
};

// Empty when the pictures are equal, else how many pixels differ and where the first is.
std::string differences(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected);

}  // namespace e2e
