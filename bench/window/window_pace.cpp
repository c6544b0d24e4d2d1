// How closely the window keeps emulated time to the wall clock: the real game on the real
// window host, played by a keyboard script, with the wall time noted at the refresh that
// starts the measured span and at the one that ends it. A host that waited for its pictures
// would stretch emulated time; one that keeps real time takes as long on the wall clock.
//
//   window_pace SECONDS KEYS DATA_DIR [SCALE]     (under X, with SDL_RENDER_DRIVER as wanted)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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
    std::fprintf(stderr, "usage: window_pace SECONDS KEYS DATA_DIR [SCALE]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const int scale = argc > 4 ? std::atoi(argv[4]) : 3;
  const vpc::Ticks end = kStart + static_cast<vpc::Ticks>(seconds * vpc::kTicksPerSecond);
  PaceLog log(end);
  int status = 0;
  {
    vpc::WindowOptions options;
    options.scale = scale;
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
  std::printf("%.3f s of emulated play took %.3f s of wall time (%+.2f%%)\n", emulated, wall,
              100.0 * (wall - emulated) / emulated);
  return 0;
}
