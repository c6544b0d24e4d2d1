// The table of the game's data files, built from the sizes its readers use.
#include "game/data_files.h"

#include "assets/font.h"
#include "assets/pcx.h"
#include "assets/sound.h"
#include "video/palette.h"

// Covers only the header and the palette, so a picture whose code stream is cut short still meets
// this minimum.
static constexpr uint16_t kPictureMinBytes = sizeof(PcxHeader) + kPaletteBytes;

static constexpr std::array<DataFile, kDataFileCount> list_data_files() {
  std::array<DataFile, kDataFileCount> table = {{
      {"logo.pcx", kPictureMinBytes, false},
      {"stage.pcx", kPictureMinBytes, false},
      {"stage1.pcx", kPictureMinBytes, false},
      {"ENG.FNT", kGlyphCount * kGlyphBytes, false},
      {"OK.SND", sizeof(SoundRecord), false},
  }};
  // Sprite file i lands at 5 + i, after the five fixed rows; another fixed row means raising this
  // 5 and the one in kDataFileCount together.
  for (int i = 0; i < kSpriteFileCount; i++)
    table[5 + i] = {sprite_files[i].name, sprite_files[i].file_size, true};
  return table;
}

const std::array<DataFile, kDataFileCount> data_files = list_data_files();
