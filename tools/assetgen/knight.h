// The hero's sprites: a small knight with seven walking poses and five poses of one sword swing.
#pragma once
#include <vector>

#include "tools/assetgen/image.h"

namespace assetgen {

// Screen geometry shared with the stage pictures and the preview sheets.
inline constexpr int ground_row = 169;       // the row every foot stands on
inline constexpr int hero_walk_top = 130;    // walk frames are drawn with their top here
inline constexpr int attack_shift = 12;      // attack frames are drawn this far left and up
inline constexpr int hero_body_column = 11;  // torso centre in the walk frames

// hero01 .. hero12 in file order.
std::vector<Image> knight_sprites();

}  // namespace assetgen
