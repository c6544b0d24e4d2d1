// The hit effect: a bright, fast "tsching", a chirp that falls from about 4 kHz to 2 kHz over
// its twenty 1 ms notes (each followed by 1 ms of silence, so it has a slight buzz). Each note
// sounds at about pitch x multiplier Hz; every product is positive and within hearing.
#include "tools/assetgen/sound.h"

#include <cmath>

namespace assetgen {

std::array<uint8_t, 21> hit_sound_bytes() {
  constexpr int multiplier = 32;
  std::array<uint8_t, 21> bytes{};
  for (int k = 0; k < 20; ++k) {
    // Falls by a constant ratio, an octave from first note to last: 125 x 32 = 4000 Hz down to
    // 62 x 32 = 1984 Hz.
    double pitch = 125.0 * std::pow(0.5, k / 19.0);
    bytes[k] = static_cast<uint8_t>(std::lround(pitch));
  }
  bytes[20] = static_cast<uint8_t>(multiplier);
  return bytes;
}

}  // namespace assetgen
