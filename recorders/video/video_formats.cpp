// The table of video formats. The lossy encoders are set for speed at a quality that keeps the
// game's flat colours and hard edges clean; the lossless one keeps every picture exactly.
#include "video_formats.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "recorders/video_writer.h"

namespace vpc {
namespace {

const std::array<VideoFormat, 4>& formats() {
  static const std::array<VideoFormat, 4> table{{
      {".mp4",
       "mp4",
       "libx264",
       PictureKind::kYuv420,
       "aac",
       {{"preset", "veryfast"}, {"tune", "animation"}, {"crf", "20"}}},
      {".webm",
       "webm",
       "libvpx-vp9",
       PictureKind::kYuv420,
       "libopus",
       {{"deadline", "realtime"}, {"cpu-used", "8"}, {"row-mt", "1"}, {"crf", "24"}, {"b", "0"}}},
      {".gif", "gif", "gif", PictureKind::kIndexed, nullptr, {}},
      // Zip Motion Blocks, the DOS emulators' own lossless codec: the screen's indices and
      // palette, each picture by its blocks' difference from the last, stored by zlib without
      // packing (level 0: a fifth faster than level 1 for four times its 0.5 MB on the demo;
      // still under half of H.264's lossless RGB). The motion search is kept to one pixel
      // (the default of 8, and 0 too, take seconds for nothing here), a key picture every 70.
      {".mkv",
       "matroska",
       "zmbv",
       PictureKind::kPaletted,
       "flac",
       {{"compression_level", "0"}, {"me_range", "1"}, {"keyint_min", "70"}}},
  }};
  return table;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

const VideoFormat* video_format_for(const std::filesystem::path& path) {
  const std::string extension = lower(path.extension().string());
  for (const VideoFormat& format : formats()) {
    if (extension == format.extension) return &format;
  }
  return nullptr;
}

std::string video_look_fault(const std::filesystem::path& path, const VideoPictures& pictures) {
  const VideoFormat* format = video_format_for(path);
  if (format == nullptr || !pictures.look || format->pictures != PictureKind::kIndexed) return "";
  return path.string() + ": a GIF keeps the game's own colours and takes no --video-look";
}

std::string video_name_fault(const std::filesystem::path& path) {
  if (video_format_for(path) != nullptr) return "";
  return path.string() + ": not a video name; it ends in .mp4, .webm, .gif or .mkv";
}

}  // namespace vpc
