// The word PAUSED as the host draws it over the picture (never into the machine's video
// memory): 5x7 letters, one column apart, as rows of '#' and '.'.
#pragma once
#include <array>
#include <string_view>

namespace vpc {

inline constexpr int kBannerWidth = 6 * 6 - 1;  // six letters and the gaps between them
inline constexpr int kBannerHeight = 7;

inline constexpr std::array<std::string_view, kBannerHeight> kPauseBanner = {
    "####...###..#...#..####.#####.####.",  //
    "#...#.#...#.#...#.#.....#.....#...#",  //
    "#...#.#...#.#...#.#.....#.....#...#",  //
    "####..#####.#...#..###..####..#...#",  //
    "#.....#...#.#...#.....#.#.....#...#",  //
    "#.....#...#.#...#.....#.#.....#...#",  //
    "#.....#...#..###..####..#####.####.",  //
};

}  // namespace vpc
