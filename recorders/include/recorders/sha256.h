// SHA-256, fed a piece at a time: the digest a save file ends with and the data folder's digest.
// Natively it is nettle's; the web build, which has no nettle, brings its own.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace vpc {

using Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void add(std::span<const uint8_t> bytes);
  // The digest of everything added; the hash starts afresh.
  Digest finish();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace vpc
