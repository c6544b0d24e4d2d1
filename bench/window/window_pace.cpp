// How closely the window keeps emulated time to the wall clock: the real game on the real
// window host, played by a keyboard script, with the wall time noted at the refresh that
// starts the measured span and at the one that ends it. A host that waited for its pictures
// would stretch emulated time; one that keeps real time takes as long on the wall clock. The
// window counts the refreshes that had a new picture and those that showed it; the others held
// it back. Given the program, the clip key (F8, sent from outside) renders a clip with it, into
// a folder of the run's own.
//
//   window_pace SECONDS KEYS DATA_DIR [SCALE [PROGRAM]]   (under X, SDL_RENDER_DRIVER as wanted)
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data_digest.h"
#include "game/data_files.h"
#include "game/program.h"
#include "machine/machine.h"
#include "recorders/key_script.h"
#include "window/window_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr vpc::Ticks kStart = 2000 * vpc::kTicksPerMs;  // after the title, in the stage

struct Mark {
  vpc::Ticks t;
  Clock::time_point wall;
};

class PaceLog : public vpc::MachineObserver {
 public:
  explicit PaceLog(vpc::Ticks end) : end_(end) {}
  void on_refresh(vpc::Ticks t, const vpc::Display&) override {
    if (!first && t >= kStart) first = Mark{t, Clock::now()};
    if (!last && t >= end_) last = Mark{t, Clock::now()};
  }
  std::optional<Mark> first;
  std::optional<Mark> last;

 private:
  vpc::Ticks end_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: window_pace SECONDS KEYS DATA_DIR [SCALE [PROGRAM]]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const int scale = argc > 4 ? std::atoi(argv[4]) : 3;
  const vpc::Ticks end = kStart + static_cast<vpc::Ticks>(seconds * vpc::kTicksPerSecond);
  PaceLog log(end);
  vpc::PresentCounts counts;
  std::string clip_folder;
  int status = 0;
  {
    vpc::WindowOptions options;
    options.scale = scale;
    options.present_counts = &counts;
    if (argc > 5) {
      clip_folder = (std::filesystem::temp_directory_path() / "pk-pace-clip-XXXXXX").string();
      if (::mkdtemp(clip_folder.data()) == nullptr) return 1;
      std::vector<vpc::RequiredFile> required;
      for (const DataFile& file : data_files)
        required.push_back({file.name, file.bytes, file.read_exactly});
      options.clip_program = argv[5];
      options.data_folder = argv[3];
      options.screenshot_folder = clip_folder;
      options.program_version = PK_VERSION;
      options.data_digest = vpc::data_digest(argv[3], required);
    }
    std::unique_ptr<vpc::Host> host = vpc::make_window_host(options);
    vpc::Machine machine(argv[3], host.get());
    machine.add_observer(&log);
    machine.set_until(end + vpc::kRefreshTicks);
    for (const vpc::ScriptedByte& b : vpc::load_key_script(argv[2]).bytes)
      machine.queue_key(b.stamp, b.byte);
    status = vpc::run_program(machine, program_entry);
  }
  if (!log.first || !log.last) {
    std::fprintf(stderr, "window_pace: the run ended (status %d) before the span did\n", status);
    return 1;
  }
  const double emulated =
      static_cast<double>(log.last->t - log.first->t) / static_cast<double>(vpc::kTicksPerSecond);
  const double wall = std::chrono::duration<double>(log.last->wall - log.first->wall).count();
  std::printf(
      "%.3f s of emulated play took %.3f s of wall time (%+.2f%%); %lld of %lld new "
      "pictures held back\n",
      emulated, wall, 100.0 * (wall - emulated) / emulated,
      static_cast<long long>(counts.new_pictures - counts.presented),
      static_cast<long long>(counts.new_pictures));
  if (!clip_folder.empty()) {
    // The clip's process goes on after the run; its file is complete once renamed.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    const auto writing = [&] {
      for (const auto& entry : std::filesystem::directory_iterator(clip_folder))
        if (entry.path().extension() == ".part") return true;
      return false;
    };
    while (writing() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& entry : std::filesystem::directory_iterator(clip_folder))
      std::printf("clip: %s, %ju bytes\n", entry.path().filename().c_str(),
                  static_cast<uintmax_t>(entry.file_size()));
    std::filesystem::remove_all(clip_folder);
  }
  return 0;
}
