// The program's icon: the knight's helm with its red plume, drawn on a 16 x 16 grid so that it
// reads at the smallest size, and scaled by whole multiples for the larger ones.
#pragma once
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kIconGrid = 16;
// The icon sizes installed: every one a whole multiple of the grid.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// size x size pixels as RGBA bytes (alpha 0 around the helm); size is a multiple of kIconGrid.
std::vector<uint8_t> helm_icon_rgba(int size);

}  // namespace assetgen
