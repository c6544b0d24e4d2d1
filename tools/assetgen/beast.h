// The monster's sprites: a horned, tusked beast that walks left in three poses and dies in two.
#pragma once
#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

inline constexpr int monster_top = 132;  // monsters are drawn with their top row here

// mons01 .. mons05 in file order.
std::vector<Image> beast_sprites();

}  // namespace assetgen
