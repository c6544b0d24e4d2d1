// The capture's pictures are encoded and written on worker threads, so the game's thread only
// copies each one into the queue. At most kMaxWaiting pictures wait; a full queue makes the
// caller wait. Where no thread can be started the pictures are written at once instead.
// A failure is thrown again by the next submit and by finish, once every picture handed over
// before it has been written or has failed too: the one thrown is the earliest picture's.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/screen.h"

namespace vpc {

struct CapturedPicture {
  std::filesystem::path path;
  std::array<uint8_t, kVideoMemoryBytes> pixels;
  std::array<uint8_t, kDacBytes> dac;
  uint64_t sequence = 0;  // set by the queue: the order of submission
};

class PictureQueue {
 public:
  static constexpr size_t kMaxWaiting = 64;

  explicit PictureQueue(unsigned workers);
  ~PictureQueue();  // waits for the pictures still queued; a failure is dropped here
  PictureQueue(const PictureQueue&) = delete;
  PictureQueue& operator=(const PictureQueue&) = delete;

  void submit(std::unique_ptr<CapturedPicture> picture);
  // Waits until every picture is written and the workers have stopped.
  void finish();
  // Waits until every picture handed over is written; the workers go on.
  void drain();

 private:
  void work();
  void rethrow_failure();

  std::mutex mutex_;
  std::condition_variable waiting_;  // a picture was queued, or the queue closed
  std::condition_variable space_;    // a picture was taken
  std::deque<std::unique_ptr<CapturedPicture>> queue_;
  bool closed_ = false;
  size_t writing_ = 0;  // pictures taken by a worker and not yet written
  uint64_t next_sequence_ = 0;
  std::exception_ptr failure_;
  uint64_t failure_sequence_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace vpc
