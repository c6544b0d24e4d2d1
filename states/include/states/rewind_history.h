// The rewind history: the snapshots of the last stretch of play, newest last. The newest is
// kept whole; each older one only as its difference from the one after it (the bytes XORed,
// then compressed with zstd, or in the web build packed as runs of zeros), which is small
// because little changes from refresh to refresh. Taking the newest back out rebuilds the one
// before it, so rewinding walks back one snapshot at a time.
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/snapshot.h"
#include "states/byte_packer.h"

namespace vpc {

class RewindHistory {
 public:
  // Keeps the snapshots of the last `length` of emulated time.
  explicit RewindHistory(Ticks length);
  ~RewindHistory();
  RewindHistory(const RewindHistory&) = delete;
  RewindHistory& operator=(const RewindHistory&) = delete;

  // The newest snapshot; those older than the length before it are let go.
  void push(Snapshot snapshot);
  // The newest snapshot taken out whole, or nothing when the history is empty.
  std::optional<Snapshot> pop();
  void clear();
  bool empty() const { return !newest_; }
  size_t size() const { return older_.size() + (newest_ ? 1 : 0); }
  // The memory the history holds: the newest snapshot's bytes and the older differences.
  size_t bytes() const;
  Ticks length() const { return length_; }

 private:
  struct Older {
    Snapshot snapshot;                // everything but its bytes
    std::vector<uint8_t> difference;  // its bytes XOR the next one's, then its own tail, packed
    size_t size = 0;                  // its bytes' count
  };
  std::vector<uint8_t> difference(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to);
  std::vector<uint8_t> undo(const std::vector<uint8_t>& next, const Older& older);

  Ticks length_;
  std::deque<Older> older_;  // oldest first
  std::optional<Snapshot> newest_;
  size_t older_bytes_ = 0;
  std::unique_ptr<BytePacker> packer_;
  std::vector<uint8_t> scratch_;
};

}  // namespace vpc
