// The FFmpeg side of the video recorder: libavformat writes the container through our own
// descriptor (so that its writes are checked here and the file is one made new), libavcodec
// encodes, libswscale turns the indexed pictures into YUV for the lossy formats.
#include "video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>

#include "machine/machine.h"
#include "sound/speaker_renderer.h"
#include "temporary_file.h"

namespace vpc {
namespace {

// The pictures' time base: 1000 ticks, so that a refresh (768 units) and every picture's time
// are exact; a run's end is rounded to it (19 us).
constexpr Ticks kTicksPerVideoUnit = 1000;
constexpr AVRational kVideoTimeBase{1, static_cast<int>(kTicksPerSecond / kTicksPerVideoUnit)};
constexpr AVRational kSoundTimeBase{1, kSampleRate};
// The VGA's pixels of mode 0x13 on a 4:3 screen: 320x200 shown as 320x240.
constexpr AVRational kPixelAspect{5, 6};
// The bit rate of the lossy sound: a mono speaker needs little.
constexpr int64_t kLossySoundBitRate = 64000;
// Samples in one audio frame of an encoder that takes any number.
constexpr int kVariableFrameSamples = 4096;
constexpr int kIoBufferBytes = 1 << 16;
// The file's first GIF frame is written whole as given, with its own palette, by the encoder
// that writes the file's header with a global palette too, whose place the global colours take
// at the end; the frames after it have encoders of their own (gif_frame_encoders.*).
constexpr std::initializer_list<std::pair<const char*, const char*>> kFirstGifEncoderOptions = {
    {"gifflags", "0"}, {"global_palette", "1"}};
constexpr int kGifHeaderBytes = 13;  // signature, screen size, flags, background, aspect
constexpr int kGifPaletteBytes = 3 * kDacColours;

// Up to four threads, no more than the processor has.
int a_few_threads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// A picture of 320x200 encodes fastest on the encoder's own thread alone (beside the game's and
// the recorder's), above all on a busy machine; a scaled one shares out among a few.
int encoder_threads(int scale) {
  return scale == 1 ? 1 : a_few_threads();
}

std::string av_error_text(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int write_to_sink(void* opaque, const uint8_t* bytes, int size) {
#else
int write_to_sink(void* opaque, uint8_t* bytes, int size) {
#endif
  auto* sink = static_cast<VideoSink*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(sink->fd, bytes + done, static_cast<size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (sink->error == 0) sink->error = n < 0 ? errno : EIO;
    return AVERROR(sink->error);
  }
  return size;
}

int64_t seek_in_sink(void* opaque, int64_t offset, int whence) {
  const auto* sink = static_cast<const VideoSink*>(opaque);
  if (whence == AVSEEK_SIZE) {
    struct stat status {};
    return ::fstat(sink->fd, &status) == 0 ? status.st_size : AVERROR(errno);
  }
  const off_t at = ::lseek(sink->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

AVSampleFormat sample_format_for(const AVCodec* codec) {
  if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat wanted : {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP}) {
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
      if (*f == wanted) return wanted;
    }
  }
  return AV_SAMPLE_FMT_NONE;
}

const AVCodec* find_encoder(const std::filesystem::path& path, const char* name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (codec == nullptr) {
    throw std::runtime_error(fmt::format(
        "{}: cannot write (the FFmpeg libraries have no {} encoder)", path.string(), name));
  }
  return codec;
}

template <typename T>
T* must(T* made) {
  if (made == nullptr) throw std::bad_alloc();
  return made;
}

}  // namespace

VideoEncoder::VideoEncoder(std::filesystem::path path, const VideoFormat& format,
                           const VideoPictures& pictures)
    : path_(std::move(path)),
      format_(format),
      // A look's blends and scanlines are colours of no palette: the lossless file takes RGB.
      pictures_(pictures.look && format.pictures == PictureKind::kPaletted ? PictureKind::kRgb
                                                                           : format.pictures),
      scale_(pictures.scale),
      pixel_aspect_(kPixelAspect) {
  try {
    av_log_set_level(AV_LOG_QUIET);  // every fault is told here, in the program's words
    packet_ = must(av_packet_alloc());
    if (avformat_alloc_output_context2(&container_, nullptr, format.muxer, nullptr) < 0 ||
        container_ == nullptr) {
      throw std::runtime_error(
          fmt::format("{}: cannot write (the FFmpeg libraries have no {} muxer)", path_.string(),
                      format.muxer));
    }
    open_video(format, pictures);
    if (format.audio_codec != nullptr) open_audio(format);
    open_file();
  } catch (...) {
    release();
    throw;
  }
}

VideoEncoder::~VideoEncoder() {
  release();
}

void VideoEncoder::release() {
  gif_encoders_.reset();
  for (AVPacket* waiting : video_packets_waiting_) av_packet_free(&waiting);
  video_packets_waiting_.clear();
  sws_freeContext(to_yuv_);
  to_yuv_ = nullptr;
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  if (container_ != nullptr) {
    if (container_->pb != nullptr) {
      av_freep(&container_->pb->buffer);
      avio_context_free(&container_->pb);
    }
    avformat_free_context(container_);
    container_ = nullptr;
  }
  if (sink_.fd >= 0) ::close(sink_.fd);
  sink_.fd = -1;
  if (!finished_ && !temporary_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
  temporary_.clear();
}

void VideoEncoder::open_video(const VideoFormat& format, const VideoPictures& pictures) {
  int width = kScreenWidth * scale_;
  int height = kScreenHeight * scale_;
  if (pictures.look) {
    looked_ =
        std::make_unique<LookedPictures>(scale_, *pictures.look, pictures_ == PictureKind::kYuv420);
    width = looked_->width();
    height = looked_->height();
    pixel_aspect_ = AVRational{looked_->aspect_numerator(), looked_->aspect_denominator()};
  }
  if (pictures_ == PictureKind::kIndexed) {
    gif_frames_ = std::make_unique<GifFrames>(scale_);
    open_video_encoder(format, width, height, kFirstGifEncoderOptions);
    gif_encoders_ = std::make_unique<GifFrameEncoders>(video_->codec, kVideoTimeBase, pixel_aspect_,
                                                       a_few_threads());
  } else {
    open_video_encoder(format, width, height, {});
  }
  video_stream_ = must(avformat_new_stream(container_, nullptr));
  if (avcodec_parameters_from_context(video_stream_->codecpar, video_) < 0) throw std::bad_alloc();
  video_stream_->time_base = kVideoTimeBase;
  video_stream_->sample_aspect_ratio = pixel_aspect_;

  picture_ = must(av_frame_alloc());
  if (pictures_ == PictureKind::kIndexed) return;  // each GIF frame is a buffer of its own size
  picture_->format = video_->pix_fmt;
  picture_->width = width;
  picture_->height = height;
  if (av_frame_get_buffer(picture_, 0) < 0) throw std::bad_alloc();
  scaled_.resize(static_cast<size_t>(width) * height);
  palette_.resize(kDacColours);
  if (pictures_ == PictureKind::kYuv420) {
    if (looked_) looked_colours_.resize(static_cast<size_t>(width) * height);
    const AVPixelFormat from = looked_ ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_PAL8;
    to_yuv_ = must(sws_getContext(width, height, from, width, height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    // Full-range RGB in, BT.709 limited-range YUV out, as the stream says it is.
    sws_setColorspaceDetails(to_yuv_, sws_getCoefficients(SWS_CS_ITU709), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
  }
}

// The picture encoder alone, with the format's settings and `more` of its own.
void VideoEncoder::open_video_encoder(
    const VideoFormat& format, int width, int height,
    std::initializer_list<std::pair<const char*, const char*>> more) {
  const AVCodec* codec = find_encoder(path_, format.video_codec);
  video_ = must(avcodec_alloc_context3(codec));
  video_->width = width;
  video_->height = height;
  video_->time_base = kVideoTimeBase;
  video_->framerate = AVRational{70, 1};
  video_->sample_aspect_ratio = pixel_aspect_;
  video_->thread_count = encoder_threads(scale_);
  switch (pictures_) {
    case PictureKind::kIndexed:
    case PictureKind::kPaletted:
      video_->pix_fmt = AV_PIX_FMT_PAL8;
      break;
    case PictureKind::kRgb:
      video_->pix_fmt = AV_PIX_FMT_BGR0;
      break;
    case PictureKind::kYuv420:
      video_->pix_fmt = AV_PIX_FMT_YUV420P;
      video_->colorspace = AVCOL_SPC_BT709;
      video_->color_primaries = AVCOL_PRI_BT709;
      video_->color_trc = AVCOL_TRC_BT709;
      video_->color_range = AVCOL_RANGE_MPEG;
      break;
  }
  if (container_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : format.video_options) av_dict_set(&options, name, value, 0);
  for (const auto& [name, value] : more) av_dict_set(&options, name, value, 0);
  const int opened = avcodec_open2(video_, codec, &options);
  av_dict_free(&options);
  if (opened < 0) {
    throw std::runtime_error(fmt::format("{}: cannot write (the {} encoder refused: {})",
                                         path_.string(), format.video_codec,
                                         av_error_text(opened)));
  }
}

void VideoEncoder::open_audio(const VideoFormat& format) {
  const AVCodec* codec = find_encoder(path_, format.audio_codec);
  audio_ = must(avcodec_alloc_context3(codec));
  audio_->sample_rate = kSampleRate;
  av_channel_layout_default(&audio_->ch_layout, 1);
  audio_->sample_fmt = sample_format_for(codec);
  audio_->time_base = kSoundTimeBase;
  if (format.pictures == PictureKind::kYuv420) audio_->bit_rate = kLossySoundBitRate;
  if (audio_->sample_fmt == AV_SAMPLE_FMT_NONE) {
    throw std::runtime_error(
        fmt::format("{}: cannot write (the {} encoder takes no 16-bit or float samples)",
                    path_.string(), format.audio_codec));
  }
  if (container_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(audio_, codec, nullptr);
  if (opened < 0) {
    throw std::runtime_error(fmt::format("{}: cannot write (the {} encoder refused: {})",
                                         path_.string(), format.audio_codec,
                                         av_error_text(opened)));
  }
  audio_stream_ = must(avformat_new_stream(container_, nullptr));
  if (avcodec_parameters_from_context(audio_stream_->codecpar, audio_) < 0) throw std::bad_alloc();
  audio_stream_->time_base = kSoundTimeBase;
  sound_frame_samples_ = audio_->frame_size > 0 ? audio_->frame_size : kVariableFrameSamples;
  sound_ = must(av_frame_alloc());
}

void VideoEncoder::open_file() {
  sink_.fd = create_temporary_beside(path_, temporary_);
  if (sink_.fd < 0) {
    throw std::runtime_error(
        fmt::format("{}: cannot write ({})", path_.string(),
                    errno == EEXIST ? "no free temporary name" : std::strerror(errno)));
  }
  auto* buffer = static_cast<unsigned char*>(must(av_malloc(kIoBufferBytes)));
  container_->pb =
      avio_alloc_context(buffer, kIoBufferBytes, 1, &sink_, nullptr, &write_to_sink, &seek_in_sink);
  if (container_->pb == nullptr) {
    av_free(buffer);
    throw std::bad_alloc();
  }
  // The opus encoder's first packet starts before 0, by its delay; Matroska takes that as the
  // track's codec delay. Moving every stream's times past 0 instead would show each picture
  // that much late.
  container_->avoid_negative_ts = AVFMT_AVOID_NEG_TS_DISABLED;
  const int written = avformat_write_header(container_, nullptr);
  if (written < 0) {
    const std::string why = sink_.error != 0 ? std::strerror(sink_.error) : av_error_text(written);
    throw std::runtime_error(fmt::format("{}: cannot write ({})", path_.string(), why));
  }
  header_written_ = true;
}

void VideoEncoder::add_picture(Ticks t, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                               std::span<const uint8_t, kDacBytes> dac) {
  if (failed_ || finished_) return;
  std::array<uint32_t, kDacColours> colours;
  for (int i = 0; i < kDacColours; ++i) {
    colours[i] = 0xFF000000u | uint32_t{dac_to_8bit(dac[3 * i])} << 16 |
                 uint32_t{dac_to_8bit(dac[3 * i + 1])} << 8 | dac_to_8bit(dac[3 * i + 2]);
  }
  const int64_t pts = t / kTicksPerVideoUnit;
  if (pictures_ == PictureKind::kIndexed) {
    hold_gif_picture(pts, pixels, colours);
    return;
  }
  if (colours != dac_colours_) {
    dac_colours_ = colours;
    palette_.assign(colours.begin(), colours.end());
  }
  const int width = video_->width;
  // The encoder may still hold the last picture's buffer.
  if (av_frame_make_writable(picture_) < 0) fail(AVERROR(ENOMEM));
  if (looked_ && pictures_ == PictureKind::kRgb) {
    // BGR0 in memory is 0xAARRGGBB as a little-endian word, its alpha unused.
    looked_->draw(pixels, colours, reinterpret_cast<uint32_t*>(picture_->data[0]),
                  picture_->linesize[0] / static_cast<int>(sizeof(uint32_t)));
  } else if (looked_) {
    looked_->draw(pixels, colours, looked_colours_.data(), width);
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(looked_colours_.data()), nullptr,
                                nullptr, nullptr};
    const int strides[4] = {width * static_cast<int>(sizeof(uint32_t)), 0, 0, 0};
    sws_scale(to_yuv_, planes, strides, 0, video_->height, picture_->data, picture_->linesize);
  } else if (pictures_ == PictureKind::kPaletted) {
    scale_indices(pixels);
    for (int y = 0; y < video_->height; ++y) {
      std::memcpy(picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0],
                  &scaled_[static_cast<size_t>(y) * width], static_cast<size_t>(width));
    }
    std::memcpy(picture_->data[1], palette_.data(), palette_.size() * sizeof(uint32_t));
  } else if (pictures_ == PictureKind::kRgb) {
    scale_indices(pixels);
    // BGR0 in memory is the palette's 0xAARRGGBB as a little-endian word, its alpha unused.
    for (int y = 0; y < video_->height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(picture_->data[0] +
                                              static_cast<ptrdiff_t>(y) * picture_->linesize[0]);
      const uint8_t* indices = &scaled_[static_cast<size_t>(y) * width];
      for (int x = 0; x < width; ++x) row[x] = palette_[indices[x]];
    }
  } else {
    scale_indices(pixels);
    const uint8_t* planes[4] = {scaled_.data(), reinterpret_cast<const uint8_t*>(palette_.data()),
                                nullptr, nullptr};
    const int strides[4] = {width, 0, 0, 0};
    sws_scale(to_yuv_, planes, strides, 0, video_->height, picture_->data, picture_->linesize);
  }
  send_picture(pts);
}

// The picture made ready in picture_, shown from pts on.
void VideoEncoder::send_picture(int64_t pts) {
  time_picture(pts);
  picture_->pts = pts;
  send(video_, picture_);
  write_video_packets_timed();
}

// A picture from pts on: the one before it ends there.
void VideoEncoder::time_picture(int64_t pts) {
  if (last_picture_pts_ >= 0) duration_of_pts_[last_picture_pts_] = pts - last_picture_pts_;
  last_picture_pts_ = pts;
}

int64_t VideoEncoder::gif_centiseconds(int64_t pts) {
  return av_rescale_q(pts, kVideoTimeBase, AVRational{1, 100});
}

// Players take a GIF delay under two centiseconds as ten (browsers, and FFmpeg's own reader),
// which would slow every run of pictures a refresh apart to a tenth of a second each. So a
// picture waits until the next one comes: when that one starts less than two centiseconds
// after the frame waiting (on the file's centisecond grid), it takes the frame's place from
// the frame's start, and the picture it replaces is never shown.
void VideoEncoder::hold_gif_picture(int64_t pts, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                                    const std::array<uint32_t, kDacColours>& colours) {
  if (held_gif_pts_ < 0) {
    held_gif_pts_ = pts;
  } else if (gif_centiseconds(pts) - gif_centiseconds(held_gif_pts_) >= kGifShortestDelay) {
    send_held_gif_picture();
    held_gif_pts_ = pts;
  }
  std::copy(pixels.begin(), pixels.end(), held_gif_pixels_.begin());
  held_gif_colours_ = colours;
}

void VideoEncoder::send_held_gif_picture() {
  const GifFrame& frame = gif_frames_->next(held_gif_pixels_, held_gif_colours_);
  if (last_picture_pts_ < 0) {
    start_gif_frame(frame);
    send_picture(held_gif_pts_);
    return;
  }
  time_picture(held_gif_pts_);
  gif_encoders_->start(frame, held_gif_pts_);
  queue_encoded_gif_frames(false);
  write_video_packets_timed();
}

// The GIF frames encoded so far (with `all`, every one), placed and waiting for their times.
void VideoEncoder::queue_encoded_gif_frames(bool all) {
  for (EncodedGifFrame& done : gif_encoders_->take_done(all)) {
    if (done.error < 0) fail(done.error);
    AVPacket* packet = done.packet.release();
    video_packets_waiting_.push_back(packet);
    place_gif_frame(packet, true, done.x, done.y, done.global);
  }
}

// libavcodec's GIF encoder draws only what changed since its last picture while the palette is
// its first picture's, and writes the whole picture with a palette of all 256 entries
// otherwise. So each frame gets an encoder of its own, of the rectangle's size, whose one
// picture is the rectangle with its own small palette; the encoder's offsetting and
// difference are off, the rectangle being already what changed. The file's first frame is the
// first encoder's, here; the others are encoded side by side (gif_frame_encoders.*).
void VideoEncoder::start_gif_frame(const GifFrame& frame) {
  gif_x_ = frame.x;
  gif_y_ = frame.y;
  gif_global_ = frame.global;
  if (const int error = put_gif_frame(picture_, frame); error < 0) fail(error);
}

// The picture's indices, each pixel repeated scale_ times across and down.
void VideoEncoder::scale_indices(std::span<const uint8_t, kVideoMemoryBytes> pixels) {
  if (scale_ == 1) {
    std::memcpy(scaled_.data(), pixels.data(), pixels.size());
    return;
  }
  const auto width = static_cast<size_t>(video_->width);
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* from = &pixels[static_cast<size_t>(y) * kScreenWidth];
    uint8_t* row = &scaled_[static_cast<size_t>(y) * scale_ * width];
    uint8_t* to = row;
    for (int x = 0; x < kScreenWidth; ++x) {
      const uint8_t index = from[x];
      for (int k = 0; k < scale_; ++k) *to++ = index;
    }
    for (int k = 1; k < scale_; ++k) std::memcpy(row + k * width, row, width);
  }
}

void VideoEncoder::add_sound(std::span<const int16_t> samples) {
  if (failed_ || finished_ || audio_ == nullptr) return;
  sound_waiting_.insert(sound_waiting_.end(), samples.begin(), samples.end());
  const auto frame = static_cast<size_t>(sound_frame_samples_);
  size_t used = 0;
  for (; sound_waiting_.size() - used >= frame; used += frame) encode_sound_frame(used, frame);
  sound_waiting_.erase(sound_waiting_.begin(),
                       sound_waiting_.begin() + static_cast<ptrdiff_t>(used));
}

// `count` waiting samples from `first` on as one frame.
void VideoEncoder::encode_sound_frame(size_t first, size_t count) {
  av_frame_unref(sound_);
  sound_->format = audio_->sample_fmt;
  sound_->nb_samples = static_cast<int>(count);
  sound_->sample_rate = kSampleRate;
  if (av_channel_layout_copy(&sound_->ch_layout, &audio_->ch_layout) < 0 ||
      av_frame_get_buffer(sound_, 0) < 0)
    fail(AVERROR(ENOMEM));
  if (audio_->sample_fmt == AV_SAMPLE_FMT_S16) {
    std::memcpy(sound_->data[0], &sound_waiting_[first], count * sizeof(int16_t));
  } else {  // one channel: planar and packed float are the same
    auto* to = reinterpret_cast<float*>(sound_->data[0]);
    for (size_t i = 0; i < count; ++i)
      to[i] = static_cast<float>(sound_waiting_[first + i]) / 32768.0f;
  }
  sound_->pts = samples_sent_;
  samples_sent_ += static_cast<int64_t>(count);
  send(audio_, sound_);
}

// Hands a frame (nullptr: the end) to the encoder and writes what comes out.
void VideoEncoder::send(AVCodecContext* codec, const AVFrame* frame) {
  int result = avcodec_send_frame(codec, frame);
  if (result < 0) fail(result);
  while ((result = avcodec_receive_packet(codec, packet_)) == 0) {
    if (codec == video_) {
      if (pictures_ == PictureKind::kIndexed)
        place_gif_frame(packet_, false, gif_x_, gif_y_, gif_global_);
      AVPacket* waiting = av_packet_alloc();
      if (waiting == nullptr) fail(AVERROR(ENOMEM));
      av_packet_move_ref(waiting, packet_);
      video_packets_waiting_.push_back(waiting);
    } else {
      write(packet_, audio_, audio_stream_);
    }
  }
  if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) fail(result);
}

// A frame's packet as the file takes it: the header of its encoder's GIF dropped but for the
// file's first (which holds the global palette), the picture moved to the rectangle's place and
// left there when the next is drawn (the encoder would clear a picture with transparent
// pixels after it), and a frame in the global palette without the copy of it as its own.
void VideoEncoder::place_gif_frame(AVPacket* packet, bool drop_header, int x, int y, bool global) {
  constexpr int kControlBytes = 8;  // introducer, label, size, flags, delay, transparent, end
  constexpr int kPlaceBytes = 10;   // separator, left, top, width, height, flags
  if (packet->size <= kGifHeaderBytes || std::memcmp(packet->data, "GIF89a", 6) != 0)
    fail(AVERROR_BUG);
  const bool global_palette = (packet->data[10] & 0x80) != 0;
  if (drop_header) {
    if (global_palette) fail(AVERROR_BUG);
    packet->data += kGifHeaderBytes;
    packet->size -= kGifHeaderBytes;
  }
  uint8_t* control = packet->data;
  if (control[0] == 'G') control += kGifHeaderBytes + (global_palette ? kGifPaletteBytes : 0);
  uint8_t* const end = packet->data + packet->size;
  if (control + kControlBytes + kPlaceBytes > end || control[0] != 0x21 || control[1] != 0xF9 ||
      control[kControlBytes] != 0x2C)
    fail(AVERROR_BUG);
  constexpr uint8_t kDisposalBits = 7 << 2, kLeaveInPlace = 1 << 2;
  control[3] = static_cast<uint8_t>((control[3] & ~kDisposalBits) | kLeaveInPlace);
  uint8_t* place = control + kControlBytes + 1;  // the picture's left and top, little-endian
  place[0] = static_cast<uint8_t>(x);
  place[1] = static_cast<uint8_t>(x >> 8);
  place[2] = static_cast<uint8_t>(y);
  place[3] = static_cast<uint8_t>(y >> 8);
  if (!global) return;
  uint8_t* flags = control + kControlBytes + kPlaceBytes - 1;
  const int own = 3 << ((*flags & 7) + 1);
  uint8_t* const own_palette = flags + 1;
  if ((*flags & 0x80) == 0 || own != kGifPaletteBytes || own_palette + own > end) fail(AVERROR_BUG);
  std::memmove(own_palette, own_palette + own, static_cast<size_t>(end - own_palette - own));
  *flags = 0;
  packet->size -= own;
}

// The video packets whose picture's duration is known, in the order the encoder gave them.
void VideoEncoder::write_video_packets_timed() {
  while (!video_packets_waiting_.empty()) {
    AVPacket* packet = video_packets_waiting_.front();
    const auto duration = duration_of_pts_.find(packet->pts);
    if (duration == duration_of_pts_.end()) return;
    packet->duration = duration->second;
    duration_of_pts_.erase(duration);
    video_packets_waiting_.pop_front();
    write(packet, video_, video_stream_);
    av_packet_free(&packet);
  }
}

void VideoEncoder::write(AVPacket* packet, AVCodecContext* codec, AVStream* stream) {
  av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
  packet->stream_index = stream->index;
  const int result = av_interleaved_write_frame(container_, packet);
  if (result < 0) fail(result);
}

void VideoEncoder::finish(Ticks end) {
  if (failed_ || finished_) return;
  const int64_t end_pts = end / kTicksPerVideoUnit;
  if (held_gif_pts_ >= 0) {
    send_held_gif_picture();
    held_gif_pts_ = -1;
    queue_encoded_gif_frames(true);
  }
  if (last_picture_pts_ < 0 && pictures_ == PictureKind::kIndexed) {
    // A GIF is its pictures: with none it cannot be made.
    failed_ = true;
    throw MachineStop(ExitStatus::kWriteFailed,
                      fmt::format("{}: cannot write (no picture: the run ended before its first)",
                                  path_.string()));
  }
  if (last_picture_pts_ >= 0)
    duration_of_pts_[last_picture_pts_] = std::max<int64_t>(1, end_pts - last_picture_pts_);
  if (audio_ != nullptr) {
    if (!sound_waiting_.empty()) encode_sound_frame(0, sound_waiting_.size());
    send(audio_, nullptr);
  }
  send(video_, nullptr);
  write_video_packets_timed();
  if (last_picture_pts_ >= 0 && std::strcmp(container_->oformat->name, "gif") == 0) {
    // The GIF's last delay is its own option: the run's end in centiseconds, less where the
    // last picture began; no shorter than any other (a run that ends within two centiseconds
    // of its last picture is then a centisecond longer).
    const int64_t last_delay = gif_centiseconds(end_pts) - gif_centiseconds(last_picture_pts_);
    av_opt_set_int(container_->priv_data, "final_delay",
                   std::clamp<int64_t>(last_delay, kGifShortestDelay, 65535), 0);
  }
  int result = av_write_trailer(container_);
  if (result < 0) fail(result);
  avio_flush(container_->pb);
  if (container_->pb->error < 0) fail(container_->pb->error);
  if (gif_frames_ && !gif_frames_->global_palette().empty()) write_gif_global_palette();
  const int fd = sink_.fd;
  sink_.fd = -1;
  if (::close(fd) != 0) {
    sink_.error = errno;
    fail(AVERROR(sink_.error));
  }
  std::error_code rename_error;
  std::filesystem::rename(temporary_, path_, rename_error);
  if (rename_error) {
    failed_ = true;
    throw MachineStop(ExitStatus::kWriteFailed,
                      fmt::format("{}: cannot write ({})", path_.string(), rename_error.message()));
  }
  finished_ = true;
}

// The global colours in the place the file's first header kept for them.
void VideoEncoder::write_gif_global_palette() {
  std::array<uint8_t, kGifPaletteBytes> bytes;
  const std::vector<uint32_t>& colours = gif_frames_->global_palette();
  for (int i = 0; i < kDacColours; ++i) {
    bytes[3 * i] = static_cast<uint8_t>(colours[i] >> 16);
    bytes[3 * i + 1] = static_cast<uint8_t>(colours[i] >> 8);
    bytes[3 * i + 2] = static_cast<uint8_t>(colours[i]);
  }
  const ssize_t written = ::pwrite(sink_.fd, bytes.data(), bytes.size(), kGifHeaderBytes);
  if (written != static_cast<ssize_t>(bytes.size())) {
    sink_.error = written < 0 ? errno : EIO;
    fail(AVERROR(sink_.error));
  }
}

void VideoEncoder::fail(int av_error) {
  failed_ = true;
  if (av_error == AVERROR(ENOMEM) && sink_.error == 0)
    throw MachineStop(ExitStatus::kFault,
                      fmt::format("{}: cannot write (out of memory)", path_.string()));
  const std::string why = sink_.error != 0 ? std::strerror(sink_.error) : av_error_text(av_error);
  throw MachineStop(ExitStatus::kWriteFailed,
                    fmt::format("{}: cannot write ({})", path_.string(), why));
}

}  // namespace vpc
