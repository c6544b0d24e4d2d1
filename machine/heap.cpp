// Allocation from the fixed conventional memory budget, first-fit in the arena. Under the
// address sanitizer the arena's free bytes are poisoned, so a read past a block still shows.
#include "heap.h"

#include <algorithm>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PK_HEAP_POISON 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PK_HEAP_POISON 1
#endif
#ifdef PK_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace vpc {
namespace {

void poison(uint8_t* bytes, uint32_t count, bool poisoned) {
#ifdef PK_HEAP_POISON
  if (poisoned) {
    ASAN_POISON_MEMORY_REGION(bytes, count);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(bytes, count);
  }
#else
  (void)bytes;
  (void)count;
  (void)poisoned;
#endif
}

uint32_t round_up(uint32_t bytes, uint32_t alignment) {
  return (bytes + alignment - 1) / alignment * alignment;
}

}  // namespace

Heap::Heap() : arena_(std::make_unique<uint8_t[]>(kArenaBytes)) {
  mark_free(0, kArenaBytes);
}

Heap::~Heap() {
  poison(arena_.get(), kArenaBytes, false);
}

void Heap::mark_free(uint32_t offset, uint32_t bytes) {
  poison(arena_.get() + offset, bytes, true);
}

uint8_t* Heap::allocate(uint32_t bytes) {
  if (bytes > kConventionalBytes - in_use_) return nullptr;
  // A zero-byte block still gets its own address, as malloc's would.
  const uint32_t room = round_up(std::max<uint32_t>(bytes, 1), kAlignment);
  uint32_t offset = 0;
  auto next = blocks_.begin();
  for (; next != blocks_.end(); ++next) {
    if (next->offset - offset >= room) break;
    offset = round_up(next->offset + std::max<uint32_t>(next->size, 1), kAlignment);
  }
  if (next == blocks_.end() && kArenaBytes - offset < room) return nullptr;
  blocks_.insert(next, Block{offset, bytes});
  uint8_t* block = arena_.get() + offset;
  poison(block, std::max<uint32_t>(bytes, 1), false);
  std::fill_n(block, bytes, kFreshFill);
  in_use_ += bytes;
  return block;
}

bool Heap::release(const void* block) {
  const auto* address = static_cast<const uint8_t*>(block);
  const auto found = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) {
    return arena_.get() + b.offset == address;
  });
  if (found == blocks_.end()) return false;
  in_use_ -= found->size;
  mark_free(found->offset, std::max<uint32_t>(found->size, 1));
  blocks_.erase(found);
  return true;
}

// The arena is read and written whole, gaps included, with nothing poisoned meanwhile.
void Heap::save(StateWriter& out) const {
  poison(arena_.get(), kArenaBytes, false);
  out.put_bytes({arena_.get(), kArenaBytes});
  out.put_list<Block>(blocks_);
  out.put(in_use_);
  poison_gaps();
}

void Heap::load(StateReader& in) {
  poison(arena_.get(), kArenaBytes, false);
  in.get_bytes({arena_.get(), kArenaBytes});
  blocks_ = in.get_list<Block>();
  in_use_ = in.get<uint32_t>();
  poison_gaps();
}

void Heap::poison_gaps() const {
  poison(arena_.get(), kArenaBytes, true);
  for (const Block& b : blocks_)
    poison(arena_.get() + b.offset, std::max<uint32_t>(b.size, 1), false);
}

}  // namespace vpc
