// The video's encoding on a thread of its own, so that the game's thread only copies each new
// picture and stretch of sound into a queue: a headless run and the encoder go side by side,
// and a window's pacing waits for no encoder. At most kMaxWaiting jobs wait (a picture and a
// stretch of sound at each refresh that shows a new picture: about two seconds of play, 16 MiB
// at most); a full queue makes the caller wait, which in a window only an encoder slower than
// real time can bring about. A failure of the encoder is thrown again on the game's thread by the
// next call, once.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/screen.h"

namespace vpc {

class VideoEncoder;

class VideoWorker {
 public:
  static constexpr size_t kMaxWaiting = 256;

  explicit VideoWorker(std::unique_ptr<VideoEncoder> encoder);
  ~VideoWorker();  // a file not finished is dropped (its temporary removed)
  VideoWorker(const VideoWorker&) = delete;
  VideoWorker& operator=(const VideoWorker&) = delete;

  void add_picture(Ticks t, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                   std::span<const uint8_t, kDacBytes> dac);
  void add_sound(std::vector<int16_t> samples);
  // Waits until everything queued is encoded and the file complete.
  void finish(Ticks end);

 private:
  struct Job {
    enum class Kind { kPicture, kSound, kFinish } kind;
    Ticks t = 0;
    std::vector<uint8_t> pixels;  // a picture's kVideoMemoryBytes
    std::vector<uint8_t> dac;     // and its kDacBytes
    std::vector<int16_t> samples;
  };

  void submit(std::unique_ptr<Job> job);
  void work();
  void rethrow_failure();

  std::unique_ptr<VideoEncoder> encoder_;
  std::mutex mutex_;
  std::condition_variable waiting_;  // a job was queued, or the worker is to stop
  std::condition_variable space_;    // a job was taken, or the worker is done
  std::deque<std::unique_ptr<Job>> queue_;
  bool stopping_ = false;
  bool done_ = false;  // the worker has left: finished, failed or stopped
  std::exception_ptr failure_;
  bool failure_told_ = false;
  std::thread thread_;
};

}  // namespace vpc
