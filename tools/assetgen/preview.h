// The art preview sheets written by `assetgen --preview DIR` (`make art-preview`).
#pragma once
#include <filesystem>
#include <vector>

#include "tools/assetgen/image.h"
#include "tools/assetgen/pictures.h"

namespace assetgen {

struct Artwork {
  Picture title;
  Picture meadow;
  Picture castle;
  std::vector<Image> hero;   // hero01 .. hero12
  std::vector<Image> beast;  // mons01 .. mons05
};

// contact-sheet.png: every sprite at 4x where the game draws it on both stages, its hit
// rectangle framed and the ground row marked; font.png: the font at 1x and 4x on black and on
// both skies; stage1.png, stage2.png (and -4x): each stage with the hero, the monster and the
// energy text in place; logo.png: the title picture.
void write_previews(const std::filesystem::path& dir, const Artwork& art);

}  // namespace assetgen
