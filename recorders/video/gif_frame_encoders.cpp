// A GIF frame's encoding: the encoder opened at the frame's size with its offsetting and
// difference off (the frame is already what changed), the frame's indices and its palette in,
// the packet out.
#include "gif_frame_encoders.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <chrono>
#include <cstring>

namespace vpc {
namespace {

// Turns GIF frames into packets on a pool of worker threads. start wraps a frame in a task, keeps
// its future in encoding_ and queues the task in waiting_; a worker takes it and runs encode,
// which opens an encoder for that frame alone. take_done collects futures from the front, so
// packets keep their order whichever finishes first. mutex_ guards waiting_ and stopping_, but
// encoding_ has no lock, so start and take_done must not run at the same time.
struct ContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

EncodedGifFrame encode(const AVCodec* codec, AVRational time_base, AVRational pixel_aspect,
                       const GifFrame& frame, int64_t pts) {
  EncodedGifFrame out;
  out.x = frame.x;
  out.y = frame.y;
  out.global = frame.global;
  const std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
  const std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  out.packet.reset(av_packet_alloc());
  if (!context || !picture || !out.packet) {
    out.error = AVERROR(ENOMEM);
    return out;
  }
  context->width = frame.width;
  context->height = frame.height;
  context->time_base = time_base;
  context->framerate = AVRational{70, 1};
  context->sample_aspect_ratio = pixel_aspect;
  context->thread_count = 1;
  context->pix_fmt = AV_PIX_FMT_PAL8;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "gifflags", "0", 0);
  av_dict_set(&options, "global_palette", "0", 0);
  out.error = avcodec_open2(context.get(), codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
  // and failure alike.
  av_dict_free(&options);
  if (out.error < 0 || (out.error = put_gif_frame(picture.get(), frame)) < 0) return out;
  picture->pts = pts;
  if ((out.error = avcodec_send_frame(context.get(), picture.get())) < 0) return out;
  // Nothing is flushed, so the packet must come from this one frame at once; AVERROR(EAGAIN) would
  // count as a failure.
  out.error = avcodec_receive_packet(context.get(), out.packet.get());
  return out;
}

}  // namespace

int put_gif_frame(AVFrame* picture, const GifFrame& frame) {
  av_frame_unref(picture);
  picture->format = AV_PIX_FMT_PAL8;
  picture->width = frame.width;
  picture->height = frame.height;
  if (const int error = av_frame_get_buffer(picture, 0); error < 0) return error;
  const auto width = static_cast<size_t>(frame.width);
  // Rows are copied one by one because linesize[0] may be wider than the frame.
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0],
                &frame.indices[static_cast<size_t>(y) * width], width);
  }
  // The entries past the frame's repeat its first colour, which the encoder folds into it.
  auto* palette = reinterpret_cast<uint32_t*>(picture->data[1]);
  std::copy(frame.palette.begin(), frame.palette.end(), palette);
  // front() needs a palette of at least one colour; with 3 colours, entries 3 and up repeat entry
  // 0.
  std::fill(palette + frame.palette.size(), palette + kDacColours, frame.palette.front());
  return 0;
}

void PacketFree::operator()(AVPacket* packet) const {
  av_packet_free(&packet);
}

GifFrameEncoders::GifFrameEncoders(const AVCodec* codec, AVRational time_base,
                                   AVRational pixel_aspect, int at_once)
    : codec_(codec),
      time_base_(time_base),
      pixel_aspect_(pixel_aspect),
      at_once_(static_cast<size_t>(std::max(at_once, 1))) {
  for (size_t i = 0; i < at_once_; ++i) {
    threads_.emplace_back([this] {
      for (;;) {
        std::unique_lock lock(mutex_);
        given_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // Woken with nothing waiting means stopping; tasks still queued at the stop are run first.
        if (waiting_.empty()) return;
        std::packaged_task<EncodedGifFrame()> task = std::move(waiting_.front());
        waiting_.pop_front();
        // Encoding under the lock would let only one worker run at a time.
        lock.unlock();
        task();
      }
    });
  }
}

GifFrameEncoders::~GifFrameEncoders() {
  {
    // Set under the lock, so that a worker about to sleep cannot miss the notification.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  given_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void GifFrameEncoders::start(const GifFrame& frame, int64_t pts) {
  std::packaged_task<EncodedGifFrame()> task(
      [codec = codec_, time_base = time_base_, aspect = pixel_aspect_, frame, pts] {
        return encode(codec, time_base, aspect, frame, pts);
      });
  encoding_.push_back(task.get_future());
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(task));
  }
  given_.notify_one();
}

std::vector<EncodedGifFrame> GifFrameEncoders::take_done(bool all) {
  std::vector<EncodedGifFrame> done;
  while (!encoding_.empty()) {
    std::future<EncodedGifFrame>& next = encoding_.front();
    // With at_once_ 4 and 6 frames pending, the first two are waited for and the other four taken
    // only if ready, which bounds the backlog.
    const bool wait = all || encoding_.size() > at_once_;
    if (!wait && next.wait_for(std::chrono::seconds(0)) != std::future_status::ready) break;
    done.push_back(next.get());
    encoding_.pop_front();
  }
  return done;
}

}  // namespace vpc
