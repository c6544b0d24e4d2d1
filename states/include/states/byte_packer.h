// Packing a run of bytes small: compressed at zstd's fastest level, or, where the build has no
// zstd (the web's), kept as runs of zeros. The snapshots of a host's states are mostly zeros
// and repeats, so either packs them to a small part of their size.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vpc {

class BytePacker {
 public:
  BytePacker();
  ~BytePacker();
  BytePacker(const BytePacker&) = delete;
  BytePacker& operator=(const BytePacker&) = delete;

  std::vector<uint8_t> pack(std::span<const uint8_t> bytes);
  // Unpacks into out, which must be the size that was packed; false for bytes that are not a
  // packing of that many bytes.
  bool unpack(std::span<const uint8_t> packed, std::span<uint8_t> out);

 private:
  struct Contexts;  // zstd's, kept for their tables
  std::unique_ptr<Contexts> contexts_;
};

}  // namespace vpc
