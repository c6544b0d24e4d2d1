// SHA-256 as FIPS 180-4 gives it, for the web build (emscripten has no nettle): the save files'
// own digest and the data folder's must be the native program's, so that a save made on the
// page loads in the window and the other way round.
#include <algorithm>
#include <array>
#include <cstring>

#include "recorders/sha256.h"

namespace vpc {
namespace {

constexpr std::array<uint32_t, 64> kRounds = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
constexpr std::array<uint32_t, 8> kStart = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t rotate(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

}  // namespace

struct Sha256::State {
  std::array<uint32_t, 8> h = kStart;
  std::array<uint8_t, 64> block{};
  size_t filled = 0;    // bytes waiting in block
  uint64_t length = 0;  // bytes added in all

  void compress() {
    std::array<uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
      w[i] = uint32_t{block[4 * i]} << 24 | uint32_t{block[4 * i + 1]} << 16 |
             uint32_t{block[4 * i + 2]} << 8 | uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::array<uint32_t, 8> v = h;
    for (int i = 0; i < 64; ++i) {
      const uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
      const uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
      const uint32_t t1 = v[7] + s1 + choice + kRounds[i] + w[i];
      const uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
      const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
      std::copy_backward(v.begin(), v.end() - 1, v.end());
      v[4] += t1;
      v[0] = t1 + s0 + majority;
    }
    for (int i = 0; i < 8; ++i) h[i] += v[i];
  }

  void add(const uint8_t* bytes, size_t count) {
    length += count;
    while (count > 0) {
      const size_t n = std::min(count, block.size() - filled);
      std::memcpy(block.data() + filled, bytes, n);
      filled += n;
      bytes += n;
      count -= n;
      if (filled == block.size()) {
        compress();
        filled = 0;
      }
    }
  }
};

Sha256::Sha256() : s_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

void Sha256::add(std::span<const uint8_t> bytes) {
  s_->add(bytes.data(), bytes.size());
}

// The padding: a 1 bit, zeros up to 8 bytes short of a block's end, then the length in bits.
Digest Sha256::finish() {
  const uint64_t bits = s_->length * 8;
  const uint8_t one = 0x80;
  s_->add(&one, 1);
  const uint8_t zero = 0;
  while (s_->filled != 56) s_->add(&zero, 1);
  std::array<uint8_t, 8> length{};
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  s_->add(length.data(), length.size());
  Digest digest;
  for (int i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(s_->h[i / 4] >> (24 - 8 * (i % 4)));
  *s_ = State{};
  return digest;
}

}  // namespace vpc
