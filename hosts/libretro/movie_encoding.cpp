// The movie's entries: LEB128 steps between stamps, seven bits a byte, the high bit set on all
// but the last, then the keyboard byte.
#include "movie_encoding.h"

#include <algorithm>

#include "recorders/leb128.h"

namespace vpc {

// Keeps a movie's encoded bytes in step with the movie as it grows, is cut back or starts over,
// and decodes such bytes with checks. entries_ holds each entry's end offset in bytes_ and its
// stamp, so a cut or a prefix test finds its place without decoding.
void MovieEncoding::follow(std::span<const StampedByte> movie) {
  for (size_t i = entries_.size(); i < movie.size(); ++i) {
    const Ticks last = entries_.empty() ? 0 : entries_.back().stamp;
    put_leb128(bytes_, static_cast<uint64_t>(movie[i].stamp - last));
    bytes_.push_back(movie[i].byte);
    entries_.push_back({bytes_.size(), movie[i].stamp});
  }
}

void MovieEncoding::cut(size_t n) {
  if (n >= entries_.size()) return;
  entries_.resize(n);
  bytes_.resize(n == 0 ? 0 : entries_.back().end);
}

void MovieEncoding::reset(std::span<const StampedByte> movie) {
  bytes_.clear();
  entries_.clear();
  follow(movie);
}

bool MovieEncoding::starts_with(std::span<const uint8_t> encoded, size_t n) const {
  if (n > entries_.size()) return false;
  const size_t length = n == 0 ? 0 : entries_[n - 1].end;
  return encoded.size() == length && std::equal(encoded.begin(), encoded.end(), bytes_.begin());
}

bool decode_movie(std::span<const uint8_t> encoded, uint64_t n, Ticks before,
                  std::vector<StampedByte>& out) {
  // Each entry takes at least two bytes.
  if (n > encoded.size() / 2) return false;
  out.clear();
  out.reserve(n);
  size_t at = 0;
  Ticks stamp = 0;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t step = 0;
    for (int shift = 0;; shift += 7) {
      // A step takes at most nine bytes, 63 bits, so a run of high bits can neither shift past the
      // word nor read beyond the input.
      if (at == encoded.size() || shift > 56) return false;
      const uint8_t b = encoded[at++];
      // Low bits come first: 0xAC 0x02 gives 44, then 2 << 7 = 256, so 300.
      step |= uint64_t{b & 0x7Fu} << shift;
      if ((b & 0x80) == 0) break;
    }
    if (at == encoded.size() || step >= static_cast<uint64_t>(before - stamp)) return false;
    stamp += static_cast<Ticks>(step);
    out.push_back({stamp, encoded[at++]});
  }
  // Bytes left over after n entries make the movie invalid.
  return at == encoded.size();
}

}  // namespace vpc
