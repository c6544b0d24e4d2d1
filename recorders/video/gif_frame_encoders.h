// The GIF's frames after the first, encoded side by side: each by libavcodec's GIF encoder of
// its own, of the frame's size, on a few threads kept for the file, and handed back in the
// order given. The frames do not depend on one another once drawn by colour, and the encoding
// is most of a GIF's time.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "gif_frames.h"

struct AVCodec;
struct AVFrame;
struct AVPacket;

namespace vpc {

// The frame's rectangle of indices and its palette as a PAL8 picture; an AVERROR, or 0.
int put_gif_frame(AVFrame* picture, const GifFrame& frame);

struct PacketFree {
  void operator()(AVPacket* packet) const;
};
using PacketPointer = std::unique_ptr<AVPacket, PacketFree>;

struct EncodedGifFrame {
  PacketPointer packet;  // the frame alone, as a GIF file of its own; none when it failed
  int error = 0;         // the AVERROR it failed with
  int x = 0, y = 0;      // where the frame goes on the file's canvas
  bool global = false;   // its colours are the global palette's
};

class GifFrameEncoders {
 public:
  // Frames take `time_base` for their times; `at_once` of them are encoded at a time, each on
  // a thread of its own.
  GifFrameEncoders(const AVCodec* codec, AVRational time_base, AVRational pixel_aspect,
                   int at_once);
  ~GifFrameEncoders();  // after the frames given are encoded
  GifFrameEncoders(const GifFrameEncoders&) = delete;
  GifFrameEncoders& operator=(const GifFrameEncoders&) = delete;

  // The frame shown from pts is encoded from now on.
  void start(const GifFrame& frame, int64_t pts);
  // The frames done, in order, up to the first that is not; then, while more than `at_once`
  // are being encoded, the next ones once done. With `all`, every frame once done.
  std::vector<EncodedGifFrame> take_done(bool all);

 private:
  const AVCodec* codec_;
  AVRational time_base_;
  AVRational pixel_aspect_;
  size_t at_once_;
  std::deque<std::future<EncodedGifFrame>> encoding_;  // in the order given
  std::mutex mutex_;
  std::condition_variable given_;
  std::deque<std::packaged_task<EncodedGifFrame()>> waiting_;  // not yet begun
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vpc
