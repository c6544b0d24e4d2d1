// A clip of the moments just played, as a video file beside the screenshots: the keys up to
// the clip's start go into a save, the keys since into a script, and the program itself
// renders the video headless in a process of its own, so the game in play is never delayed.
// Every host that can start a process uses it; the page cannot.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "machine/stamped_byte.h"
#include "recorders/save_file.h"

namespace vpc {

struct ClipRequest {
  std::filesystem::path program;  // this program
  std::filesystem::path data_folder;
  std::filesystem::path folder;        // where the clip goes
  std::string format;                  // its name's ending: mp4, webm, gif or mkv
  Ticks now = 0;                       // the clip ends here
  Ticks length = 0;                    // and lasts this long, or from power-on when shorter
  std::span<const StampedByte> movie;  // every byte from power-on
  std::string program_version;
  Digest data_digest{};
};

class ClipRenderer {
 public:
  ClipRenderer() = default;
  ~ClipRenderer();  // a clip still rendering is left to finish on its own
  ClipRenderer(const ClipRenderer&) = delete;
  ClipRenderer& operator=(const ClipRenderer&) = delete;

  // Starts rendering; what to say on the host's message line.
  std::string start(const ClipRequest& request);
  // Once the clip's process has ended: what to say (its file, or why there is none).
  std::optional<std::string> finished();
  bool rendering() const { return child_ > 0; }

 private:
  void clean_up();

  pid_t child_ = -1;
  std::filesystem::path work_;  // the save, the script and the renderer's messages
  std::filesystem::path clip_;
};

}  // namespace vpc
