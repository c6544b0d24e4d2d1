// The three full-screen pictures: the title, the meadow at dawn and the castle at dusk.
#pragma once
#include "tools/assetgen/image.h"
#include "tools/assetgen/palette.h"

namespace assetgen {

struct Picture {
  Image image;
  Palette palette;
};

// Stage one ("stage.pcx").
Picture meadow_at_dawn();
// Stage two ("stage1.pcx").
Picture castle_at_dusk();
// "logo.pcx": the name above the knight facing the beast, both drawn at twice their size.
Picture title_screen(const Image& knight, const Image& beast);

}  // namespace assetgen
