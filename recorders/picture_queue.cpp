// The capture's worker threads: each takes the oldest waiting picture and writes its PNG.
#include "picture_queue.h"

#include <system_error>

#include "recorders/png_writer.h"

namespace vpc {
namespace {

void write_picture(const CapturedPicture& picture) {
  write_indexed_png(picture.path, picture.pixels, kScreenWidth, kScreenHeight, picture.dac);
}

}  // namespace

PictureQueue::PictureQueue(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no (more) threads: the pictures are written by those there are, or at once
    }
  }
}

PictureQueue::~PictureQueue() {
  try {
    finish();
  } catch (const std::exception&) {
    // Reported by finish to whoever called it; a destructor has no one to tell.
  }
}

void PictureQueue::rethrow_failure() {
  if (failure_) std::rethrow_exception(failure_);
}

void PictureQueue::submit(std::unique_ptr<CapturedPicture> picture) {
  if (workers_.empty()) {
    write_picture(*picture);
    return;
  }
  std::unique_lock lock(mutex_);
  space_.wait(lock, [&] { return queue_.size() < kMaxWaiting || failure_; });
  if (failure_) {
    // Let the pictures already handed over end too, so the failure told is the earliest's.
    lock.unlock();
    finish();
  }
  picture->sequence = next_sequence_++;
  queue_.push_back(std::move(picture));
  waiting_.notify_one();
}

void PictureQueue::finish() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  waiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  const std::lock_guard lock(mutex_);
  rethrow_failure();
}

void PictureQueue::drain() {
  std::unique_lock lock(mutex_);
  space_.wait(lock, [&] { return queue_.empty() && writing_ == 0; });
}

void PictureQueue::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    waiting_.wait(lock, [&] { return !queue_.empty() || closed_; });
    if (queue_.empty()) return;  // closed and nothing left
    std::unique_ptr<CapturedPicture> picture = std::move(queue_.front());
    queue_.pop_front();
    ++writing_;
    space_.notify_all();
    lock.unlock();
    std::exception_ptr failure;
    try {
      write_picture(*picture);
    } catch (const std::exception&) {
      failure = std::current_exception();
    }
    lock.lock();
    --writing_;
    if (failure && (!failure_ || picture->sequence < failure_sequence_)) {
      failure_ = failure;
      failure_sequence_ = picture->sequence;
    }
    space_.notify_all();
  }
}

}  // namespace vpc
