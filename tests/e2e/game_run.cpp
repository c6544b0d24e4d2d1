// Running the headless binary and reading its trace and captures back.
#include "game_run.h"

#include "support/text_files.h"

#include <spng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using vpc::testing::read_text;

namespace e2e {
namespace {

std::string env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set (ctest sets it)");
  return value;
}

std::string shell_quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The trace's lines are flat objects of numbers and plain strings.
TraceEvent parse_line(const std::string& line) {
  // Scans from quote to quote, one key and value per round. In {"t":12.5,"ev":"open"} the key t
  // ends at its quote, and the value starts two characters on, past the quote and the colon. There
  // must be no space after the colon and no escaped quote inside a string.
  TraceEvent event{};
  size_t i = 0;
  while ((i = line.find('"', i)) != std::string::npos) {
    const size_t key_end = line.find('"', i + 1);
    const std::string key = line.substr(i + 1, key_end - i - 1);
    size_t v = key_end + 2;
    std::string value;
    if (line[v] == '"') {
      const size_t value_end = line.find('"', v + 1);
      value = line.substr(v + 1, value_end - v - 1);
      i = value_end + 1;
    } else {
      const size_t value_end = line.find_first_of(",}", v);
      value = line.substr(v, value_end - v);
      i = value_end;
    }
    if (key == "t")
      event.t = std::stod(value);
    else if (key == "ev")
      event.ev = value;
    else
      event.fields[key] = value;
  }
  return event;
}

constexpr double kSoundMs = 40;

}  // namespace

// Walks the trace once with at most one frame open. A wait other than 1 ms closes the open frame
// and begins the next; events outside a stage are skipped. The frames returned are in trace order
// across both stages.
std::vector<Frame> frames_of(const std::vector<TraceEvent>& trace) {
  std::vector<Frame> frames;
  int stage = 0;
  std::optional<Frame> current;
  for (const TraceEvent& e : trace) {
    if (e.ev == "vector" && e.fields.at("handler") == "game") {
      stage++;
      current = Frame{stage, 0, std::nullopt, false, false};
    } else if (!current) {
      continue;
    } else if (e.ev == "open" && e.fields.at("name") == "OK.SND") {
      current->hit = true;
    } else if (e.ev == "wait" && e.number("ms") != 1) {
      current->present = e.t;
      current->game_over = e.number("ms") == 2000;
      // The start is worked back from the wait: a hit presented at 1040 started at 1000, while a
      // frame without the sound starts when it is presented.
      current->start = e.t - (current->hit ? kSoundMs : 0);
      frames.push_back(*current);
      if (current->game_over) {
        // No frame follows game over, so a later change of the keyboard vector adds none for this
        // stage.
        current.reset();
      } else {
        // This start, one 50 ms wait after the last present, is provisional. The frame's own wait
        // replaces it, so it lasts only in a frame that is never presented.
        current = Frame{stage, e.t + 50, std::nullopt, false, false};
      }
    } else if (e.ev == "vector") {
      // The keyboard vector is put back after the right-edge exit and by the quit: the frame
      // begun after the last present and never shown is the one that ended the stage.
      frames.push_back(*current);
      current.reset();
    } else if (e.ev == "exit") {
      current.reset();
    }
  }
  return frames;
}

std::vector<TraceEvent> GameRun::events(const std::string& ev) const {
  std::vector<TraceEvent> found;
  for (const TraceEvent& e : trace)
    if (e.ev == ev) found.push_back(e);
  return found;
}

std::vector<Frame> GameRun::stage_frames(int stage) const {
  std::vector<Frame> found;
  for (const Frame& f : frames)
    if (f.stage == stage) found.push_back(f);
  return found;
}

std::vector<fs::path> GameRun::picture_files() const {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(capture_dir))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  // Directory order is unspecified. The names begin with a zero-padded sequence number, so sorting
  // the paths gives capture order. The run must have been made with capture on, or there is no
  // folder to read.
  std::sort(files.begin(), files.end());
  return files;
}

Picture GameRun::picture(const fs::path& file) const {
  const std::string png = read_text(file);
  spng_ctx* ctx = spng_ctx_new(0);
  spng_set_png_buffer(ctx, png.data(), png.size());
  size_t size = 0;
  spng_plte plte{};
  Picture picture{};
  // The stem is six digits, a dash and the time: 000012-00000350 gives sequence 12 and 350 ms.
  const std::string stem = file.stem().string();
  picture.sequence = std::stoi(stem.substr(0, 6));
  picture.time_ms = std::stoi(stem.substr(7));
  // The file's own pixel format is kept, so 64000 bytes means one byte for each of 320 by 200
  // pixels. The size is checked before the buffer is allocated and decoded into.
  bool good = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0 && size == 64000;
  if (good) {
    picture.pixels.resize(size);
    good = spng_decode_image(ctx, picture.pixels.data(), size, SPNG_FMT_PNG, 0) == 0 &&
           spng_get_plte(ctx, &plte) == 0;
  }
  // Freed before the throw, so a bad file does not leak the context.
  spng_ctx_free(ctx);
  if (!good) throw std::runtime_error(file.string() + ": not a 320x200 indexed PNG");
  // A PNG may hold fewer than 256 palette entries; the rest are filled with zeros so the palette
  // is always 768 bytes.
  for (uint32_t i = 0; i < 256; i++) {
    const spng_plte_entry entry = i < plte.n_entries ? plte.entries[i] : spng_plte_entry{};
    picture.palette.insert(picture.palette.end(), {entry.red, entry.green, entry.blue});
  }
  return picture;
}

Picture GameRun::picture_at(double ms) const {
  std::optional<fs::path> latest;
  for (const fs::path& file : picture_files()) {
    // The files are in time order, so the search can stop at the first one past the limit. With
    // pictures at 10, 27 and 44 ms, asking for 30 gives the one at 27, and asking for 27 gives it
    // too.
    if (std::stoi(file.stem().string().substr(7)) > ms) break;
    latest = file;
  }
  if (!latest) throw std::runtime_error("no picture captured by " + std::to_string(ms) + " ms");
  return picture(*latest);
}

// Refreshes come every 1/70 s, so one falls in the first 25 ms of every frame's display, and
// the next frame is presented 50 ms or more after this one.
Picture GameRun::picture_of(const Frame& frame) const {
  // A frame without a present time, such as the right-edge exit frame, makes value() throw.
  return picture_at(frame.present.value() + 25);
}

GameRun run_game(const RunFolder& folder, const std::string& script, const RunOptions& options) {
  // The counter is shared by all calls in the process, so repeated runs in one folder never
  // overwrite each other's files.
  static int runs = 0;
  const fs::path dir = folder.path() / ("run" + std::to_string(++runs));
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the binary starts.
  std::ofstream(dir / "keys.txt") << script;
  GameRun run;
  std::string command =
      shell_quoted(env("PK_BINARY")) + " --headless --data " + shell_quoted(env("PK_DATA_DIR")) +
      " --keys " + shell_quoted(dir / "keys.txt") + " --trace " + shell_quoted(dir / "trace.jsonl");
  if (options.until_ms) command += " --until " + std::to_string(*options.until_ms);
  if (options.capture) {
    run.capture_dir = dir / "capture";
    fs::create_directories(run.capture_dir);
    command += " --capture " + shell_quoted(run.capture_dir);
  }
  command += " 2>" + shell_quoted(dir / "stderr.txt");
  const int raw = std::system(command.c_str());
  // A binary ended by a signal has no exit status and is reported as -1.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.errors = read_text(dir / "stderr.txt");
  run.trace_text = read_text(dir / "trace.jsonl");
  std::istringstream lines(run.trace_text);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.trace.push_back(parse_line(line));
  run.frames = frames_of(run.trace);
  return run;
}

}  // namespace e2e
