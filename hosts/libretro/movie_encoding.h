// The run's movie (every keyboard byte since power-on) encoded as a save file encodes it: each
// byte's stamp as its LEB128 step from the one before, then the byte. The core keeps the
// encoding of the timeline played up to date a few bytes at a time, so a state costs the same
// early and late in a session, and tells whether another state's movie is a start of it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/stamped_byte.h"

namespace vpc {

class MovieEncoding {
 public:
  // The machine's movie now, which holds what was encoded and perhaps more after it.
  void follow(std::span<const StampedByte> movie);
  // The movie went back to its first n bytes (n at most count()).
  void cut(size_t n);
  // The movie is now exactly this one.
  void reset(std::span<const StampedByte> movie);

  std::span<const uint8_t> bytes() const { return bytes_; }
  size_t count() const { return entries_.size(); }
  // The stamp of the last byte (0 with none).
  Ticks last_stamp() const { return entries_.empty() ? 0 : entries_.back().stamp; }
  // Whether `encoded`, the encoding of n bytes, is the encoding of the first n of this one.
  bool starts_with(std::span<const uint8_t> encoded, size_t n) const;

 private:
  struct Entry {
    size_t end;  // where the byte's entry ends in bytes_
    Ticks stamp;
  };
  std::vector<uint8_t> bytes_;
  std::vector<Entry> entries_;
};

// The n bytes of an encoded movie, none stamped at or after `before`; false for bytes that are
// no such movie (cut short, running on, a stamp going back or too late).
bool decode_movie(std::span<const uint8_t> encoded, uint64_t n, Ticks before,
                  std::vector<StampedByte>& out);

}  // namespace vpc
