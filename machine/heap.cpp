// Allocation from the fixed conventional memory budget.
#include "heap.h"

#include <algorithm>

namespace vpc {

uint8_t* Heap::allocate(uint32_t bytes) {
  if (bytes > kConventionalBytes - in_use_) return nullptr;
  // A zero-byte block still gets its own address, as malloc's would.
  auto storage = std::make_unique<uint8_t[]>(std::max<uint32_t>(bytes, 1));
  std::fill_n(storage.get(), bytes, kFreshFill);
  uint8_t* block = storage.get();
  blocks_.emplace(block, Block{std::move(storage), bytes});
  in_use_ += bytes;
  return block;
}

bool Heap::release(const void* block) {
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) return false;
  in_use_ -= found->second.size;
  blocks_.erase(found);
  return true;
}

}  // namespace vpc
