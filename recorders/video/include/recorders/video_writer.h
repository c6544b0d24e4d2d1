// --video: the run as one video file, its format chosen by the name's ending: .mp4 (H.264 and
// AAC), .webm (VP9 and Opus), .gif (the game's own colours, exactly) or .mkv (ZMBV, the screen's
// indices and palette, and FLAC, both lossless). Each new picture (as --capture has them) is shown
// from its refresh until the next one; the pictures are 320x200 times the scale, with the 5:6 pixel
// aspect of a 4:3 screen, and the sound is the speaker's, sample for sample as --wav has it.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "player/look.h"

namespace vpc {

constexpr int kMaxVideoScale = 8;

// How the pictures are drawn into the video: scale times 320x200, pixel for pixel, with the
// 5:6 pixel aspect of a 4:3 screen; or in one of the window's looks, as a window of scale times
// 320x240 shows it (the picture alone, without bars), shown 4:3.
struct VideoPictures {
  int scale = 1;
  std::optional<Look> look;
};

// "" for a name that ends in a known video format, else the fault: "<path>: not a video name;
// it ends in .mp4, .webm, .gif or .mkv".
std::string video_name_fault(const std::filesystem::path& path);

// Sets the encoders up and makes the file under a temporary name beside the path; throws
// std::runtime_error "<path>: cannot write (...)" when the libraries lack an encoder or the
// file cannot be made. A failure later ends the run with kWriteFailed (kFault for want of
// memory), told once; the path is written only when the file is complete, renamed over it.
std::unique_ptr<MachineObserver> make_video_writer(const std::filesystem::path& path,
                                                   const VideoPictures& pictures);

// "" when the format can show the pictures so, else the fault: a GIF keeps the game's own
// colours and takes no look.
std::string video_look_fault(const std::filesystem::path& path, const VideoPictures& pictures);

// The module's entry, looked up by name after loading: make_video_writer behind C linkage.
using MakeVideoWriter = void (*)(const std::filesystem::path& path, const VideoPictures& pictures,
                                 std::unique_ptr<MachineObserver>& writer);
inline constexpr const char* kMakeVideoWriterSymbol = "pk_make_video_writer";
inline constexpr const char* kVideoWriterModule = "palette-knight-video.so";

}  // namespace vpc
