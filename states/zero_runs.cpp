// The runs: zeros are skipped eight at a time where they are aligned; a run of fewer than
// kShortestRun zeros between changed bytes stays among them, where it costs less than a count.
#include "zero_runs.h"

#include <cstring>

#include "recorders/leb128.h"

namespace vpc {
namespace {

constexpr size_t kShortestRun = 8;

size_t zeros_from(std::span<const uint8_t> bytes, size_t i) {
  const size_t n = bytes.size();
  while (i < n && bytes[i] == 0) {
    uint64_t word = 1;
    if (i % 8 == 0 && i + 8 <= n) std::memcpy(&word, bytes.data() + i, 8);
    i += word == 0 ? 8 : 1;
  }
  return i;
}

}  // namespace

std::vector<uint8_t> pack_zero_runs(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out;
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const size_t zeros_begin = i;
    i = zeros_from(bytes, i);
    const size_t kept_begin = i;
    while (i < n) {
      if (bytes[i] != 0) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < n && j - i < kShortestRun && bytes[j] == 0) ++j;
      if (j - i == kShortestRun || j == n) break;
      i = j;
    }
    put_leb128(out, kept_begin - zeros_begin);
    put_leb128(out, i - kept_begin);
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kept_begin),
               bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

bool unpack_zero_runs(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  size_t at = 0;
  size_t to = 0;
  while (at < packed.size()) {
    uint64_t zeros = 0;
    uint64_t kept = 0;
    if (!get_leb128(packed, at, zeros) || !get_leb128(packed, at, kept)) return false;
    if (zeros > out.size() - to || kept > out.size() - to - zeros || kept > packed.size() - at)
      return false;
    std::memset(out.data() + to, 0, zeros);
    to += zeros;
    std::memcpy(out.data() + to, packed.data() + at, kept);
    to += kept;
    at += kept;
  }
  return to == out.size();
}

}  // namespace vpc
