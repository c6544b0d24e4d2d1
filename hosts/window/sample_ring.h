// A single-producer, single-consumer queue of sound samples without locks: the game's thread
// pushes, the sound device's callback pulls. Each side owns one index; the other only reads it.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vpc {

class SampleRing {
 public:
  // capacity: a power of two.
  explicit SampleRing(size_t capacity) : samples_(capacity), mask_(capacity - 1) {}

  // Producer: appends as many samples as fit; returns how many did.
  size_t push(std::span<const int16_t> in) {
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t n = std::min(in.size(), samples_.size() - (head - tail));
    for (size_t i = 0; i < n; ++i) samples_[(head + i) & mask_] = in[i];
    head_.store(head + n, std::memory_order_release);
    return n;
  }

  // Consumer: takes up to out.size() samples; returns how many it took.
  size_t pull(std::span<int16_t> out) {
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t n = std::min(out.size(), head - tail);
    for (size_t i = 0; i < n; ++i) out[i] = samples_[(tail + i) & mask_];
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }

  // Samples waiting; exact on either side for what that side has done itself. The tail is read
  // first: it never passes the head read after it.
  size_t size() const {
    const size_t tail = tail_.load(std::memory_order_acquire);
    return head_.load(std::memory_order_acquire) - tail;
  }

 private:
  std::vector<int16_t> samples_;
  size_t mask_;
  std::atomic<size_t> head_{0};  // written by the producer only
  std::atomic<size_t> tail_{0};  // written by the consumer only
};

}  // namespace vpc
