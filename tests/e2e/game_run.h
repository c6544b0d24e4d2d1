// Runs the real headless binary on a keyboard script and reads back what it wrote: the exit
// status, the trace (as events and as frames) and the captured pictures.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace e2e {

// One trace line: its time, its kind and the other fields as text.
struct TraceEvent {
  double t;
  std::string ev;
  std::map<std::string, std::string> fields;
  int number(const std::string& name) const { return std::stoi(fields.at(name)); }
};

// One frame of a stage as the trace shows it: the stage (1 or 2), when its steps ran, when it
// was presented (a 50 ms wait, or the 2000 ms hold of game over), and whether it was a hit.
struct Frame {
  int stage;
  double start;
  std::optional<double> present;  // none for the right-edge exit frame
  bool hit;
  bool game_over;
};

struct Picture {
  int sequence;
  int time_ms;
  std::vector<uint8_t> pixels;   // 64000 palette indices
  std::vector<uint8_t> palette;  // 768 bytes, 8-bit red, green, blue
};

struct GameRun {
  int status = -1;
  std::string errors;  // what the binary wrote to standard error
  std::vector<TraceEvent> trace;
  std::string trace_text;  // the trace file as written
  std::vector<Frame> frames;
  std::filesystem::path capture_dir;

  std::vector<TraceEvent> events(const std::string& ev) const;
  // Frames of one stage, in order.
  std::vector<Frame> stage_frames(int stage) const;
  // Every captured picture's file, in sequence.
  std::vector<std::filesystem::path> picture_files() const;
  Picture picture(const std::filesystem::path& file) const;
  // The latest picture written by the emulated time (whole ms).
  Picture picture_at(double ms) const;
  // What the screen showed while the frame was up.
  Picture picture_of(const Frame& frame) const;
};

// A folder for one test's runs, removed with it.
class RunFolder {
 public:
  explicit RunFolder(const std::string& name) : folder_("e2e-" + name) {}
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  pk_test::TempFolder folder_;
};

struct RunOptions {
  std::optional<double> until_ms;
  bool capture = false;
};

// Runs $PK_BINARY --headless --data $PK_DATA_DIR with the script; each run gets its own
// subfolder of the run folder.
GameRun run_game(const RunFolder& folder, const std::string& script, const RunOptions& options);

// The frames of a trace: a stage begins where the game's keyboard handler is installed.
std::vector<Frame> frames_of(const std::vector<TraceEvent>& trace);

}  // namespace e2e
