// Conventional memory for alloc_block: the 576 KB a DOS program typically has left, as one
// arena at a fixed place, blocks taken first-fit from its gaps. Because the memory and its block
// list are plain data, a state of the machine copies them and puts them back where they were.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "state_bytes.h"

namespace vpc {

class Heap {
 public:
  static constexpr uint32_t kConventionalBytes = 589'824;
  static constexpr uint8_t kFreshFill = 0xCC;  // new blocks hold this, so a missing clear shows

  Heap();
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // nullptr when the live blocks leave too little room.
  uint8_t* allocate(uint32_t bytes);
  // False when the block is not one of ours.
  bool release(const void* block);
  uint32_t in_use() const { return in_use_; }

  // A state keeps the arena's bytes and the block list, and puts them back in place.
  void save(StateWriter& out) const;
  void load(StateReader& in);

 private:
  struct Block {
    uint32_t offset;
    uint32_t size;
  };
  static_assert(std::is_trivially_copyable_v<Block>);
  static constexpr uint32_t kAlignment = 16;
  // Room for the budget and the alignment of a few hundred blocks, so that only the budget
  // (and a gap too small, as DOS's own allocator has) ever refuses a block.
  static constexpr uint32_t kArenaBytes = kConventionalBytes + 256 * kAlignment;
  void mark_free(uint32_t offset, uint32_t bytes);
  void poison_gaps() const;

  std::unique_ptr<uint8_t[]> arena_;
  std::vector<Block> blocks_;  // by offset
  uint32_t in_use_ = 0;
};

}  // namespace vpc
