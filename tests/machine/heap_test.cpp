// Conventional memory: the 576 KB limit, fresh-block filling, and freeing.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/machine.h"

namespace vpc {
namespace {

// The allocation calls take no machine argument: they work on the one made current by a
// MachineScope, so the scope opens before the first block. Running out of memory and freeing a
// block twice both surface as a thrown MachineStop, which the tests catch instead of letting the
// process end.
TEST(Heap, BlocksComeFilledAndCountUntilFreed) {
  Machine machine;
  const MachineScope scope(machine);
  auto* page = static_cast<uint8_t*>(alloc_block(64000));
  EXPECT_TRUE(std::all_of(page, page + 64000, [](uint8_t b) { return b == 0xCC; }));
  void* small = alloc_block(10);
  EXPECT_EQ(machine.heap_in_use(), 64010u);
  free_block(page);
  free_block(nullptr);
  EXPECT_EQ(machine.heap_in_use(), 10u);
  free_block(small);
  EXPECT_EQ(machine.heap_in_use(), 0u);
}

TEST(Heap, TheWholeConventionalMemoryAndNotAByteMore) {
  Machine machine;
  const MachineScope scope(machine);
  // 589,824 is 576 * 1024. The two blocks fill it exactly, so no bookkeeping bytes count against
  // the limit.
  void* most = alloc_block(589'824 - 100);
  void* rest = alloc_block(100);
  try {
    alloc_block(1);
    FAIL() << "allocated past the limit";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.status, 1);
    EXPECT_EQ(stop.message, "out of memory: cannot allocate 1 bytes");
  }
  free_block(rest);
  // The 100 bytes freed above can be allocated again, so the refused request did no lasting harm.
  EXPECT_NE(alloc_block(100), nullptr);
  free_block(most);
}

TEST(Heap, FreeingABlockTwiceStopsTheRun) {
  Machine machine;
  const MachineScope scope(machine);
  void* block = alloc_block(16);
  free_block(block);
  EXPECT_THROW(free_block(block), MachineStop);
}

}  // namespace
}  // namespace vpc
