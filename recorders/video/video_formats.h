// The video files the recorder writes, one for each name ending it knows: the container, the
// encoders and how each is set up.
#pragma once
#include <filesystem>
#include <utility>
#include <vector>

namespace vpc {

// How the pictures reach the encoder.
enum class PictureKind {
  kIndexed,   // a GIF's frames: the rectangles of what changed, each with its own palette
  kPaletted,  // the pixel indices with the DAC as the palette, every picture (lossless)
  kRgb,       // 8-bit red, green, blue exactly, four bytes a pixel
  kYuv420,    // converted to BT.709 YUV with quarter-size colour (lossy)
};

struct VideoFormat {
  const char* extension;    // ".mp4"
  const char* muxer;        // libavformat's name of the container
  const char* video_codec;  // libavcodec's name of the encoder
  PictureKind pictures;
  const char* audio_codec;  // nullptr: a container without sound (GIF)
  std::vector<std::pair<const char*, const char*>> video_options;  // the encoder's own
};

// The format for the path's extension (in any case), or nullptr.
const VideoFormat* video_format_for(const std::filesystem::path& path);

}  // namespace vpc
