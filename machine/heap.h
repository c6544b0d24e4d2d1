// Conventional memory for alloc_block: whole blocks taken from the 576 KB a DOS program
// typically has left, each block owned here until it is freed.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

namespace vpc {

class Heap {
 public:
  static constexpr uint32_t kConventionalBytes = 589'824;
  static constexpr uint8_t kFreshFill = 0xCC;  // new blocks hold this, so a missing clear shows

  // nullptr when the live blocks leave too little room.
  uint8_t* allocate(uint32_t bytes);
  // False when the block is not one of ours.
  bool release(const void* block);
  uint32_t in_use() const { return in_use_; }

 private:
  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t size;
  };
  std::map<const void*, Block> blocks_;
  uint32_t in_use_ = 0;
};

}  // namespace vpc
