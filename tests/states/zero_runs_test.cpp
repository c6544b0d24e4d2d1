// The zero runs the web build's rewind history keeps its differences in: every packing unpacks
// to its bytes, sparse changes pack to a fraction of them, and a damaged packing is refused.
#include "states/zero_runs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vpc {
namespace {

// Positions may repeat, so at most `changes` bytes end up nonzero. Setting the low bit keeps a
// drawn value from being zero, and the size check keeps the modulo from dividing by zero.
std::vector<uint8_t> sparse(size_t size, int changes, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size, 0);
  for (int i = 0; i < changes && size > 0; ++i)
    bytes[random() % size] = static_cast<uint8_t>(random() | 1);
  return bytes;
}

TEST(ZeroRuns, EveryPackingUnpacksToItsBytes) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"one zero", {0}},
      {"one byte", {5}},
      {"seven zeros at the end", {1, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"gaps shorter and longer than a run", {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}},
      {"all zeros", std::vector<uint8_t>(100'003, 0)},
      {"no zeros", std::vector<uint8_t>(1'000, 0xFF)},
      {"sparse", sparse(666'000, 3'000, 1)},
      {"dense", sparse(10'000, 20'000, 2)},
  };
  // Nine starts move both nonzero bytes through every offset within eight bytes, with 19 zeros
  // between them; the last start puts them at 8 and 28, inside the 40.
  for (size_t start = 0; start < 9; ++start) {
    std::vector<uint8_t> bytes(40, 0);
    bytes[start] = 9;
    bytes[start + 20] = 7;
    cases.push_back({"unaligned " + std::to_string(start), bytes});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> packed = pack_zero_runs(c.bytes);
    // The filler is not zero, so an unpacker that skipped over zero runs without writing them
    // would fail the comparison.
    std::vector<uint8_t> out(c.bytes.size(), 0xAA);
    ASSERT_TRUE(unpack_zero_runs(packed, out));
    EXPECT_EQ(out, c.bytes);
  }
  // A snapshot's difference: 3000 changed bytes in 666 kB take about a count pair each.
  EXPECT_LT(pack_zero_runs(sparse(666'000, 3'000, 1)).size(), 3'000u * 5);
  EXPECT_LT(pack_zero_runs(std::vector<uint8_t>(100'003, 0)).size(), 8u);
}

TEST(ZeroRuns, ADamagedPackingIsRefused) {
  const std::vector<uint8_t> bytes = sparse(5'000, 200, 3);
  const std::vector<uint8_t> packed = pack_zero_runs(bytes);
  std::vector<uint8_t> out(bytes.size());
  struct Case {
    const char* name;
    std::vector<uint8_t> packed;
    size_t size;
  };
  // Dropping the last byte needs a packing that is not empty, which the 200 changes provide.
  std::vector<uint8_t> truncated(packed.begin(), packed.end() - 1);
  std::vector<uint8_t> longer = packed;
  longer.push_back(0);
  // The short packings read as a count of zeros, a count of kept bytes, then those bytes: {11, 0}
  // asks for 11 zeros where 10 fit, {0, 3, 1, 2} promises three bytes and holds two, and {4, 0}
  // fills only 4 of 10.
  const Case cases[] = {
      {"truncated", truncated, bytes.size()},
      {"a count that never ends", {0x80, 0x80}, 10},
      {"more zeros than the size", {11, 0}, 10},
      {"more kept bytes than follow", {0, 3, 1, 2}, 10},
      {"more kept bytes than the size", {0, 3, 1, 2, 3}, 2},
      {"short of the size", {4, 0}, 10},
      {"bytes after the end", longer, bytes.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected length reaches the unpacker only as the size of its output, so each case brings
    // its own.
    std::vector<uint8_t> to(c.size);
    EXPECT_FALSE(unpack_zero_runs(c.packed, to));
  }
}

}  // namespace
}  // namespace vpc
