// The history's differences, by blocks: a block that is the same in both snapshots costs a
// bit; the others are XORed with the next snapshot's (a byte it lacks counts as 0) and all of
// them packed together (states/byte_packer.h). Most of a snapshot (the conventional memory,
// the pictures not drawn on) does not change from one picture to the next, so only a small
// part is ever XORed and packed.
#include "states/rewind_history.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vpc {
namespace {

constexpr size_t kBlock = 4096;

bool changed(const std::vector<uint8_t>& bitmap, size_t block) {
  return (bitmap[block / 8] & (1u << (block % 8))) != 0;
}

}  // namespace

RewindHistory::RewindHistory(Ticks length)
    : length_(length), packer_(std::make_unique<BytePacker>()) {}

RewindHistory::~RewindHistory() = default;

// The difference's layout: one bit a block of `from` (set: the block changed), then the
// changed blocks' XOR, packed.
std::vector<uint8_t> RewindHistory::difference(const std::vector<uint8_t>& from,
                                               const std::vector<uint8_t>& to) {
  const size_t blocks = (from.size() + kBlock - 1) / kBlock;
  std::vector<uint8_t> bitmap((blocks + 7) / 8, 0);
  scratch_.clear();
  for (size_t b = 0; b < blocks; ++b) {
    const size_t at = b * kBlock;
    const size_t length = std::min(kBlock, from.size() - at);
    if (at + length <= to.size() && std::memcmp(from.data() + at, to.data() + at, length) == 0)
      continue;
    bitmap[b / 8] |= static_cast<uint8_t>(1u << (b % 8));
    const size_t start = scratch_.size();
    scratch_.resize(start + length);
    uint8_t* out = scratch_.data() + start;
    const size_t both = std::min(length, to.size() > at ? to.size() - at : 0);
    for (size_t i = 0; i < both; ++i) out[i] = from[at + i] ^ to[at + i];
    std::copy(from.begin() + static_cast<std::ptrdiff_t>(at + both),
              from.begin() + static_cast<std::ptrdiff_t>(at + length), out + both);
  }
  std::vector<uint8_t> packed = packer_->pack(scratch_);
  packed.insert(packed.begin(), bitmap.begin(), bitmap.end());
  packed.shrink_to_fit();
  return packed;
}

std::vector<uint8_t> RewindHistory::undo(const std::vector<uint8_t>& next, const Older& older) {
  const size_t blocks = (older.size + kBlock - 1) / kBlock;
  const std::vector<uint8_t> bitmap(
      older.difference.begin(),
      older.difference.begin() + static_cast<std::ptrdiff_t>((blocks + 7) / 8));
  size_t changed_bytes = 0;
  for (size_t b = 0; b < blocks; ++b) {
    if (changed(bitmap, b)) changed_bytes += std::min(kBlock, older.size - b * kBlock);
  }
  scratch_.resize(changed_bytes);
  const std::vector<uint8_t> packed(
      older.difference.begin() + static_cast<std::ptrdiff_t>(bitmap.size()),
      older.difference.end());
  if (!packer_->unpack(packed, scratch_)) throw std::runtime_error("a rewind step is damaged");
  std::vector<uint8_t> bytes(
      next.begin(), next.begin() + static_cast<std::ptrdiff_t>(std::min(next.size(), older.size)));
  bytes.resize(older.size, 0);
  size_t from = 0;
  for (size_t b = 0; b < blocks; ++b) {
    if (!changed(bitmap, b)) continue;
    const size_t at = b * kBlock;
    const size_t length = std::min(kBlock, older.size - at);
    for (size_t i = 0; i < length; ++i) bytes[at + i] ^= scratch_[from + i];
    from += length;
  }
  return bytes;
}

void RewindHistory::push(Snapshot snapshot) {
  if (newest_) {
    Older older;
    older.size = newest_->bytes.size();
    older.difference = difference(newest_->bytes, snapshot.bytes);
    older.snapshot = std::move(*newest_);
    older.snapshot.bytes = std::vector<uint8_t>();  // its memory given back, not kept
    older_bytes_ += older.difference.size();
    older_.push_back(std::move(older));
  }
  newest_ = std::move(snapshot);
  while (!older_.empty() && newest_->time - older_.front().snapshot.time > length_) {
    older_bytes_ -= older_.front().difference.size();
    older_.pop_front();
  }
}

std::optional<Snapshot> RewindHistory::pop() {
  if (!newest_) return std::nullopt;
  std::optional<Snapshot> taken = std::move(newest_);
  newest_.reset();
  if (!older_.empty()) {
    Older& older = older_.back();
    older.snapshot.bytes = undo(taken->bytes, older);
    older_bytes_ -= older.difference.size();
    newest_ = std::move(older.snapshot);
    older_.pop_back();
  }
  return taken;
}

void RewindHistory::clear() {
  older_.clear();
  newest_.reset();
  older_bytes_ = 0;
}

size_t RewindHistory::bytes() const {
  return older_bytes_ + (newest_ ? newest_->bytes.size() : 0);
}

}  // namespace vpc
