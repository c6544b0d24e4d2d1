// Reading a video back with libavformat and libavcodec; pictures turned into RGB by libswscale.
#include "decoded_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <stdexcept>

namespace video_test {
namespace {

// Decodes a media file's first video stream and first audio stream to the end and gathers what it
// finds in one DecodedVideo. Reader's constructor opens the container and the decoders and notes
// the stream facts; read() then routes packets to decode(), which hands each frame to
// take_picture() or take_sound(). The two decoders share one frame and one result. read() moves
// that result out, so a Reader is good for one reading. Owned picks the matching FFmpeg release
// call by pointer type, which also cleans up when a step throws.
struct Closer {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  void operator()(AVFrame* f) const { av_frame_free(&f); }
  void operator()(AVPacket* p) const { av_packet_free(&p); }
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
template <typename T>
using Owned = std::unique_ptr<T, Closer>;

Owned<AVCodecContext> open_decoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) throw std::runtime_error("no decoder");
  Owned<AVCodecContext> decoder(avcodec_alloc_context3(codec));
  avcodec_parameters_to_context(decoder.get(), stream->codecpar);
  // The codec parameters carry no time base, so the decoder is told here in what unit packet
  // timestamps count.
  decoder->pkt_timebase = stream->time_base;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) throw std::runtime_error("cannot decode");
  return decoder;
}

class Reader {
 public:
  Reader(const std::filesystem::path& path, bool keep_pictures) : keep_pictures_(keep_pictures) {
    AVFormatContext* opened = nullptr;
    AVDictionary* options = nullptr;
    // An option of the GIF demuxer. Other demuxers leave it in the dictionary, so the dictionary
    // is freed after the open, and before the throw so that a failure does not leak it.
    av_dict_set(&options, "min_delay", "0", 0);
    const int result = avformat_open_input(&opened, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) throw std::runtime_error("cannot open " + path.string());
    container_.reset(opened);
    if (avformat_find_stream_info(container_.get(), nullptr) < 0)
      throw std::runtime_error("no stream info in " + path.string());
    out_.duration_seconds = static_cast<double>(container_->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < container_->nb_streams; ++i) {
      const AVStream* stream = container_->streams[i];
      const AVCodecParameters* p = stream->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO && video_ < 0) {
        video_ = static_cast<int>(i);
        video_decoder_ = open_decoder(stream);
        out_.video_codec = avcodec_get_name(p->codec_id);
        out_.width = p->width;
        out_.height = p->height;
        const AVRational sar =
            av_guess_sample_aspect_ratio(container_.get(), container_->streams[i], nullptr);
        out_.sample_aspect = sar.num > 0 ? av_q2d(sar) : 0;
        // The double comes first, so nothing is cut to an integer: 5/6 * 320 / 200 gives 4/3. A
        // sample aspect of 0 makes this 0 too.
        out_.display_aspect = out_.sample_aspect * p->width / p->height;
      } else if (p->codec_type == AVMEDIA_TYPE_AUDIO && audio_ < 0) {
        audio_ = static_cast<int>(i);
        audio_decoder_ = open_decoder(stream);
        out_.audio_codec = avcodec_get_name(p->codec_id);
        out_.sample_rate = p->sample_rate;
      }
    }
  }

  DecodedVideo read() {
    Owned<AVPacket> packet(av_packet_alloc());
    while (av_read_frame(container_.get(), packet.get()) >= 0) {
      // An absent stream keeps the index -1, which matches no packet, so its null decoder is not
      // reached.
      if (packet->stream_index == video_) decode(video_decoder_.get(), packet.get());
      if (packet->stream_index == audio_) decode(audio_decoder_.get(), packet.get());
      av_packet_unref(packet.get());
    }
    // A null packet drains the decoder; pictures it still holds back for reordering would
    // otherwise be lost.
    if (video_decoder_) decode(video_decoder_.get(), nullptr);
    if (audio_decoder_) decode(audio_decoder_.get(), nullptr);
    return std::move(out_);
  }

 private:
  void decode(AVCodecContext* decoder, const AVPacket* packet) {
    if (avcodec_send_packet(decoder, packet) < 0) throw std::runtime_error("decoding failed");
    // Taking frames until none is ready leaves room for the next packet, which a decoder with a
    // full output would refuse.
    while (avcodec_receive_frame(decoder, frame_.get()) == 0) {
      if (decoder == video_decoder_.get()) {
        take_picture();
      } else {
        take_sound();
      }
      av_frame_unref(frame_.get());
    }
  }

  void take_picture() {
    const AVRational base = container_->streams[video_]->time_base;
    DecodedPicture picture;
    picture.seconds = static_cast<double>(frame_->best_effort_timestamp) * av_q2d(base);
    picture.duration_seconds = static_cast<double>(frame_->pkt_duration) * av_q2d(base);
    if (keep_pictures_) {
      // sws_getCachedContext either returns the context it was given or frees it and makes
      // another, so release() gives up ownership first; keeping it would free the old one twice.
      to_rgb_.reset(sws_getCachedContext(to_rgb_.release(), frame_->width, frame_->height,
                                         static_cast<AVPixelFormat>(frame_->format), frame_->width,
                                         frame_->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                         nullptr, nullptr));
      picture.rgb.resize(static_cast<size_t>(frame_->width) * frame_->height * 3);
      uint8_t* planes[4] = {picture.rgb.data(), nullptr, nullptr, nullptr};
      // Rows are packed without padding, as DecodedPicture promises: 320 pixels take 960 bytes.
      const int strides[4] = {frame_->width * 3, 0, 0, 0};
      sws_scale(to_rgb_.get(), frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    }
    out_.pictures.push_back(std::move(picture));
  }

  void take_sound() {
    const int count = frame_->nb_samples;
    switch (frame_->format) {
      case AV_SAMPLE_FMT_S16:
      case AV_SAMPLE_FMT_S16P: {
        // Only plane 0 is read. For mono sound the packed and planar layouts are the same there,
        // so each pair of formats shares a branch.
        const auto* s = reinterpret_cast<const int16_t*>(frame_->data[0]);
        for (int i = 0; i < count; ++i) {
          out_.samples_16bit.push_back(s[i]);
          // Dividing by 32768 maps -32768 to -1 exactly and 32767 to just under 1.
          out_.samples.push_back(static_cast<float>(s[i]) / 32768.0f);
        }
        break;
      }
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_FLTP: {
        const auto* f = reinterpret_cast<const float*>(frame_->data[0]);
        out_.samples.insert(out_.samples.end(), f, f + count);
        break;
      }
      default:
        throw std::runtime_error("a sample format the tests do not read");
    }
  }

  bool keep_pictures_;
  Owned<AVFormatContext> container_;
  int video_ = -1;
  int audio_ = -1;
  Owned<AVCodecContext> video_decoder_;
  Owned<AVCodecContext> audio_decoder_;
  Owned<AVFrame> frame_{av_frame_alloc()};
  Owned<SwsContext> to_rgb_;
  DecodedVideo out_;
};

}  // namespace

DecodedVideo decode_video(const std::filesystem::path& path, bool keep_pictures) {
  av_log_set_level(AV_LOG_QUIET);
  return Reader(path, keep_pictures).read();
}

}  // namespace video_test
