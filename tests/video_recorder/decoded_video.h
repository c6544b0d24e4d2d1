// A video file read back through FFmpeg's libraries, for the tests: its size and aspect, each
// picture's time (and, when asked, its pixels as 8-bit RGB) and its sound as floats.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace video_test {

struct DecodedPicture {
  double seconds = 0;           // when it is shown
  double duration_seconds = 0;  // how long, as the container says
  std::vector<uint8_t> rgb;     // width * height * 3, when pictures were kept
};

struct DecodedVideo {
  std::string video_codec;
  int width = 0;
  int height = 0;
  double sample_aspect = 0;   // 0 when the container says none
  double display_aspect = 0;  // width * sample_aspect / height
  std::vector<DecodedPicture> pictures;
  std::string audio_codec;  // "" when there is no sound
  int sample_rate = 0;
  std::vector<float> samples;          // mono, -1 to 1
  std::vector<int16_t> samples_16bit;  // the same, when the decoder gives 16-bit samples
  double duration_seconds = 0;         // the container's
};

// Throws std::runtime_error when the file cannot be read. GIF delays are taken as written (the
// demuxer's floor for short delays off).
DecodedVideo decode_video(const std::filesystem::path& path, bool keep_pictures);

}  // namespace video_test
