// The hit effect "OK.SND": twenty signed pitch bytes and a signed multiplier.
#pragma once
#include <array>
#include <cstdint>

namespace assetgen {

std::array<uint8_t, 21> hit_sound_bytes();

}  // namespace assetgen
