// Unsigned LEB128: seven bits a byte, low first, the top bit set on every byte but the last.
// The save files' time steps and the rewind history's runs are counted so.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vpc {

inline void put_leb128(std::vector<uint8_t>& out, uint64_t value) {
  do {
    const uint8_t low = value & 0x7F;
    value >>= 7;
    out.push_back(value != 0 ? (low | 0x80) : low);
  } while (value != 0);
}

// The number at `at`, which moves past it; false when the bytes end first or it runs on past
// 64 bits.
inline bool get_leb128(std::span<const uint8_t> bytes, size_t& at, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
    const uint8_t b = bytes[at++];
    value |= uint64_t{b & 0x7Fu} << shift;
    if ((b & 0x80) == 0) return true;
  }
  return false;
}

}  // namespace vpc
