// The seventeen sprite files, in loading order: the hero's walk and attack poses, then the
// monster's. The game reads each with the size given here and never asks the file system, so
// the asset generator writes them to these sizes and the tests hold both to them.
#pragma once
#include <cstdint>

struct SpriteFile {
  int16_t slot;
  const char* name;
  uint16_t file_size;  // 4 header bytes and the pixel block
};

constexpr SpriteFile sprite_files[] = {
    {0, "hero01.img", 1540},  {1, "hero02.img", 2308},  {2, "hero03.img", 2308},
    {3, "hero04.img", 1732},  {4, "hero05.img", 1732},  {5, "hero06.img", 1732},
    {6, "hero07.img", 2116},  {7, "hero08.img", 2292},  {8, "hero09.img", 2084},
    {9, "hero10.img", 2292},  {10, "hero11.img", 2692}, {11, "hero12.img", 2308},
    {12, "mons01.img", 2644}, {13, "mons02.img", 2644}, {14, "mons03.img", 2644},
    {15, "mons04.img", 2644}, {16, "mons05.img", 3124},
};

constexpr int kSpriteFileCount = sizeof sprite_files / sizeof sprite_files[0];
constexpr int kFirstMonsterFile = 12;
