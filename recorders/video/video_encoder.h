// One video file written through FFmpeg's libraries: the pictures and the sound as they come,
// each picture held until the next one (its duration the emulated time between them), the file
// made under a temporary name beside the path and renamed over it only when complete.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

#include "gif_frame_encoders.h"
#include "gif_frames.h"
#include "looked_pictures.h"
#include "machine/emulated_time.h"
#include "machine/screen.h"
#include "recorders/video_writer.h"
#include "video_formats.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVStream;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace vpc {

// The file libavformat writes into, through write_to_sink and seek_in_sink.
struct VideoSink {
  int fd = -1;
  int error = 0;  // errno of the first write that failed
};

class VideoEncoder {
 public:
  // Sets the encoders up and writes the file's header. Throws std::runtime_error "<path>: ..."
  // when an encoder is missing from the libraries or the file cannot be made; std::bad_alloc
  // when memory runs out.
  VideoEncoder(std::filesystem::path path, const VideoFormat& format,
               const VideoPictures& pictures);
  ~VideoEncoder();  // a file not finished is removed, the path left as it was
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // A picture shown from emulated time t on (t after the last picture's).
  void add_picture(Ticks t, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                   std::span<const uint8_t, kDacBytes> dac);
  // The speaker's next samples at 48000 Hz; nothing for a format without sound.
  void add_sound(std::span<const int16_t> samples);
  // The last picture held until `end`; the file completed and renamed over the path.
  void finish(Ticks end);

  bool has_sound() const { return audio_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }

  // Any failure after the start throws MachineStop: kWriteFailed "<path>: cannot write
  // (<reason>)", or kFault for want of memory. The file takes nothing more after one.

 private:
  void release();
  void open_video(const VideoFormat& format, const VideoPictures& pictures);
  void open_video_encoder(const VideoFormat& format, int width, int height,
                          std::initializer_list<std::pair<const char*, const char*>> more);
  void open_audio(const VideoFormat& format);
  void open_file();
  void scale_indices(std::span<const uint8_t, kVideoMemoryBytes> pixels);
  void send_picture(int64_t pts);
  void time_picture(int64_t pts);
  static int64_t gif_centiseconds(int64_t pts);
  void hold_gif_picture(int64_t pts, std::span<const uint8_t, kVideoMemoryBytes> pixels,
                        const std::array<uint32_t, kDacColours>& colours);
  void send_held_gif_picture();
  void queue_encoded_gif_frames(bool all);
  void start_gif_frame(const GifFrame& frame);
  void place_gif_frame(AVPacket* packet, bool drop_header, int x, int y, bool global);
  void write_gif_global_palette();
  void encode_sound_frame(size_t first, size_t count);
  void send(AVCodecContext* codec, const AVFrame* frame);
  void write_video_packets_timed();
  void write(AVPacket* packet, AVCodecContext* codec, AVStream* stream);
  [[noreturn]] void fail(int av_error);

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  VideoFormat format_;
  VideoSink sink_;
  PictureKind pictures_;
  int scale_;
  AVFormatContext* container_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* to_yuv_ = nullptr;
  std::vector<uint8_t> scaled_;                      // the indices at the file's size
  std::unique_ptr<LookedPictures> looked_;           // the pictures in a look, if one is asked
  std::vector<uint32_t> looked_colours_;             // a looked picture for the YUV conversion
  AVRational pixel_aspect_;                          // of the file's pixels
  std::array<uint32_t, kDacColours> dac_colours_{};  // the last picture's DAC as 8-bit ARGB
  std::vector<uint32_t> palette_;                    // the palette the encoder is given
  std::unique_ptr<GifFrames> gif_frames_;            // a GIF's frames by what changed
  std::unique_ptr<GifFrameEncoders> gif_encoders_;   // the frames after the first
  int gif_x_ = 0, gif_y_ = 0;                        // where the GIF's first frame goes
  bool gif_global_ = false;                          // it is in the global palette
  // The GIF's picture not yet encoded, and when its frame starts (-1: none yet).
  static constexpr int64_t kGifShortestDelay = 2;  // centiseconds
  int64_t held_gif_pts_ = -1;
  std::array<uint8_t, kVideoMemoryBytes> held_gif_pixels_{};
  std::array<uint32_t, kDacColours> held_gif_colours_{};
  std::vector<int16_t> sound_waiting_;  // samples short of a whole audio frame
  int sound_frame_samples_ = 0;
  int64_t samples_sent_ = 0;
  // Each picture's duration is known once the next one comes: its packets wait till then.
  int64_t last_picture_pts_ = -1;
  std::map<int64_t, int64_t> duration_of_pts_;
  std::deque<AVPacket*> video_packets_waiting_;
  bool header_written_ = false;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace vpc
