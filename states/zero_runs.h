// Two snapshots XORed are mostly zeros: such bytes are kept as runs, each the count of zero
// bytes, the count of the bytes after them kept as they are, and those bytes (the counts as
// LEB128 numbers). The rewind history keeps its differences so where it has no compressor
// (the web build).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace vpc {

std::vector<uint8_t> pack_zero_runs(std::span<const uint8_t> bytes);
// Unpacks into out, which must be the size that was packed; false for bytes that are not a
// packing of that many bytes.
bool unpack_zero_runs(std::span<const uint8_t> packed, std::span<uint8_t> out);

}  // namespace vpc
