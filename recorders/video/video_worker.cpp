// The encoder's thread and its queue.
#include "video_worker.h"

#include "machine/machine.h"
#include "video_encoder.h"

namespace vpc {

VideoWorker::VideoWorker(std::unique_ptr<VideoEncoder> encoder) : encoder_(std::move(encoder)) {
  // Started in the body, once all the members that work() uses have been constructed.
  thread_ = std::thread([this] { work(); });
}

VideoWorker::~VideoWorker() {
  {
    // Set under the mutex, so the worker cannot miss it between testing its wait condition and
    // going to sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
  // A job already being encoded runs to its end first; the encoder is destroyed only after the
  // thread has left.
  if (thread_.joinable()) thread_.join();
}

void VideoWorker::add_picture(Ticks t, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                              std::span<const uint8_t, kDacBytes> dac) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::kPicture;
  job->t = t;
  // Copied because the encoder reads them later, on the other thread, when the caller's buffers
  // may have changed.
  job->pixels.assign(pixels.begin(), pixels.end());
  job->dac.assign(dac.begin(), dac.end());
  submit(std::move(job));
}

void VideoWorker::add_sound(std::vector<int16_t> samples) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::kSound;
  job->samples = std::move(samples);
  submit(std::move(job));
}

void VideoWorker::finish(Ticks end) {
  auto job = std::make_unique<Job>();
  job->kind = Job::Kind::kFinish;
  job->t = end;
  submit(std::move(job));
  std::unique_lock lock(mutex_);
  // The worker sets done_ after the finish job or on a failure, so this wait ends either way.
  space_.wait(lock, [this] { return done_; });
  lock.unlock();
  rethrow_failure();
}

void VideoWorker::submit(std::unique_ptr<Job> job) {
  rethrow_failure();
  std::unique_lock lock(mutex_);
  // Without done_ here, a caller waiting on a full queue would hang if the worker failed, as
  // nothing would take jobs any more.
  space_.wait(lock, [this] { return done_ || queue_.size() < kMaxWaiting; });
  // The job is dropped: a failure not yet told is thrown, otherwise the call returns quietly.
  if (done_) {
    lock.unlock();
    rethrow_failure();
    return;
  }
  queue_.push_back(std::move(job));
  lock.unlock();
  waiting_.notify_one();
}

void VideoWorker::rethrow_failure() {
  std::exception_ptr failure;
  {
    const std::lock_guard lock(mutex_);
    if (!failure_ || failure_told_) return;
    failure_told_ = true;
    failure = failure_;
  }
  std::rethrow_exception(failure);
}

void VideoWorker::work() {
  for (;;) {
    std::unique_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      waiting_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tested before the queue, so jobs still waiting are skipped.
      if (stopping_) break;  // the file is dropped
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    space_.notify_one();
    try {
      switch (job->kind) {
        case Job::Kind::kPicture:
          encoder_->add_picture(
              job->t,
              std::span<const uint8_t, kVideoMemoryBytes>(job->pixels.data(), kVideoMemoryBytes),
              std::span<const uint8_t, kDacBytes>(job->dac.data(), kDacBytes));
          break;
        case Job::Kind::kSound:
          encoder_->add_sound(job->samples);
          break;
        case Job::Kind::kFinish:
          encoder_->finish(job->t);
          break;
      }
      if (job->kind == Job::Kind::kFinish) break;
    } catch (...) {
      // An exception leaving the thread's function would terminate the program, so it is kept for
      // the caller's thread.
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      break;
    }
  }
  {
    const std::lock_guard lock(mutex_);
    done_ = true;
    queue_.clear();
  }
  space_.notify_all();
}

}  // namespace vpc
