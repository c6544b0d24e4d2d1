// The libretro core as a front-end drives it, at points of a player's session in the stages
// (the keyboard script $PK_SESSION_KEYS that bench/run.py writes with bench/session_keys.py;
// its keys reach the core through the keyboard callback at the run of their refresh, and the
// core repeats them itself): the core opened by the tests' own front-end, the data of
// $PK_DATA_DIR, else build/data. Spans are wall time on the steady clock, with the thread's CPU
// time beside it; the counters are the median, the 99th percentile and the slowest of each, in
// microseconds, and the mean where it is compared.
//
//   BM_CoreSaveLoad/M   retro_serialize and then retro_unserialize of that state, as run-ahead
//                       does them before every run, at each of the 700 runs after minute M
//   BM_CoreRun/M        retro_run at each of the 700 runs after minute M (the game, its sound,
//                       its picture converted), against the headless host's span from one
//                       refresh's start to the next over the same 700 refreshes of the session
//   BM_CoreLoadElsewhere/M  retro_unserialize of a state of minute M by a core opened afresh
//                       (another session, as another process is): its movie replayed from
//                       power-on
//   BM_CoreSecondInstance/M  a core of another session loads the states a first one saved at
//                       each of the 700 runs after minute M, running two runs ahead after each
//                       load, as RetroArch's second instance for run-ahead does: the first load
//                       replays from power-on, each later one goes on from the one before
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/program.h"
#include "libretro/frontend.h"
#include "machine/machine.h"
#include "recorders/key_script.h"
#include "spans.h"

namespace {

using Clock = std::chrono::steady_clock;
using vpc::Ticks;

constexpr int kRunsTimed = 700;  // 10 s of refreshes
constexpr int kRunsPerMinute = 70 * 60;

std::filesystem::path data_dir() {
  const char* dir = std::getenv("PK_DATA_DIR");
  return dir != nullptr ? dir : "build/data";
}

struct KeyLine {
  int run;
  unsigned retro_key;
  bool down;
};

// The session's lines as keyboard events: "<ms> down|up <key>", every ms on the refresh grid.
const std::vector<KeyLine>& session_keys() {
  static const std::vector<KeyLine> keys = [] {
    static const std::map<std::string, unsigned> kRetroKeys = {
        {"enter", RETROK_RETURN}, {"left", RETROK_LEFT},   {"right", RETROK_RIGHT},
        {"alt", RETROK_LALT},     {"space", RETROK_SPACE}, {"g", RETROK_g}};
    std::vector<KeyLine> lines;
    const char* path = std::getenv("PK_SESSION_KEYS");
    if (path == nullptr) return lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      double ms = 0;
      std::string kind, key;
      if (!(words >> ms >> kind >> key) || kRetroKeys.count(key) == 0) continue;
      const int run = static_cast<int>(std::llround(ms * vpc::kTicksPerMs / vpc::kRefreshTicks));
      lines.push_back({run, kRetroKeys.at(key), kind == "down"});
    }
    return lines;
  }();
  return keys;
}

using pk_bench::now;
using pk_bench::Spans;
using pk_bench::Stamp;

// A front-end on the core with the game loaded, and the session played into it run by run.
class SessionCore {
 public:
  SessionCore() : frontend_(PK_LIBRETRO_CORE_FILE, data_dir() / "no-system") {
    frontend_.keep_pictures(false);
    loaded_ = frontend_.load(data_dir());
  }
  bool loaded() const { return loaded_; }
  pk_test::Frontend& frontend() { return frontend_; }
  void run() {
    const std::vector<KeyLine>& keys = session_keys();
    for (; next_ < keys.size() && keys[next_].run <= run_; ++next_)
      frontend_.key(keys[next_].retro_key, keys[next_].down);
    frontend_.run(0);
    frontend_.drop_sound();
    ++run_;
  }
  void run_until(int run) {
    while (run_ < run) this->run();
  }

 private:
  pk_test::Frontend frontend_;
  bool loaded_ = false;
  size_t next_ = 0;
  int run_ = 0;
};

bool ready(benchmark::State& state, const SessionCore& core) {
  if (session_keys().empty()) {
    state.SkipWithError("PK_SESSION_KEYS names no session script (bench/session_keys.py)");
    return false;
  }
  if (!core.loaded()) {
    state.SkipWithError("the core did not load the game");
    return false;
  }
  return true;
}

void BM_CoreSaveLoad(benchmark::State& state) {
  for (auto _ : state) {
    SessionCore core;
    if (!ready(state, core)) return;
    core.run_until(static_cast<int>(state.range(0)) * kRunsPerMinute);
    Spans saves, loads, both;
    std::vector<uint8_t> bytes;  // one buffer for every state, as run-ahead keeps one
    for (int i = 0; i < kRunsTimed; ++i) {
      const Stamp start = now();
      const bool saved_ok = core.frontend().save_state(bytes);
      const Stamp saved = now();
      const bool loaded = core.frontend().load_state(bytes);
      const Stamp end = now();
      if (!saved_ok || !loaded) {
        state.SkipWithError("a state was refused");
        return;
      }
      saves.add(start, saved);
      loads.add(saved, end);
      both.add(start, end);
      core.run();
    }
    saves.report(state, "save");
    loads.report(state, "load");
    both.report(state, "save_load");
  }
}
BENCHMARK(BM_CoreSaveLoad)->Arg(2)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

// The headless host's side: the session's keys queued at the refresh they are stamped for, as
// a window takes them in, and the span from each refresh's start to the next one's timed.
class HeadlessTimer final : public vpc::Host {
 public:
  HeadlessTimer(const std::vector<vpc::ScriptedByte>& keys, Ticks from)
      : keys_(keys), from_(from) {}
  vpc::StateRequest state_request(Ticks t) override {
    const Stamp stamp = now();
    if (t > from_) spans.add(last_, stamp);
    last_ = stamp;
    return {};
  }
  void refresh(vpc::Machine& machine, Ticks t) override {
    const auto before = [](const vpc::ScriptedByte& b, Ticks when) { return b.stamp < when; };
    const auto first = std::lower_bound(keys_.begin(), keys_.end(), t, before);
    const auto last = std::lower_bound(first, keys_.end(), t + vpc::kRefreshTicks, before);
    for (auto b = first; b != last; ++b) machine.queue_key(b->stamp, b->byte);
  }
  Spans spans;

 private:
  const std::vector<vpc::ScriptedByte>& keys_;
  Ticks from_;
  Stamp last_{};
};

void BM_CoreRun(benchmark::State& state) {
  for (auto _ : state) {
    const int from = static_cast<int>(state.range(0)) * kRunsPerMinute;
    Spans runs;
    {
      SessionCore core;
      if (!ready(state, core)) return;
      core.run_until(from);
      for (int i = 0; i < kRunsTimed; ++i) {
        const Stamp start = now();
        core.run();
        runs.add(start, now());
      }
    }
    const std::vector<vpc::ScriptedByte> keys =
        vpc::load_key_script(std::getenv("PK_SESSION_KEYS")).bytes;
    const Ticks live = vpc::refresh_time(from);
    HeadlessTimer host(keys, live);
    vpc::Machine machine(data_dir(), &host);
    machine.set_until(vpc::refresh_time(from + kRunsTimed + 1));
    machine.replay_until(live);
    for (const vpc::ScriptedByte& b : keys) {
      if (b.stamp < live) machine.queue_key(b.stamp, b.byte);
    }
    vpc::run_program(machine, program_entry);
    runs.report(state, "core_run");
    host.spans.report(state, "headless_refresh");
  }
}
BENCHMARK(BM_CoreRun)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CoreLoadElsewhere(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    {
      SessionCore core;
      if (!ready(state, core)) return;
      core.run_until(static_cast<int>(state.range(0)) * kRunsPerMinute);
      core.frontend().save_state(bytes);
    }
    SessionCore elsewhere;
    const Stamp start = now();
    const bool loaded = elsewhere.frontend().load_state(bytes);
    const Stamp end = now();
    if (!loaded) {
      state.SkipWithError("the state was refused");
      return;
    }
    Spans load;
    load.add(start, end);
    load.report(state, "load_elsewhere");
  }
}
BENCHMARK(BM_CoreLoadElsewhere)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CoreSecondInstance(benchmark::State& state) {
  constexpr int kAhead = 2;
  for (auto _ : state) {
    // Kept without their trailing zeros: 700 whole states would be 700 MiB.
    std::vector<std::vector<uint8_t>> saved;
    size_t state_bytes = 0;
    {
      SessionCore first;
      if (!ready(state, first)) return;
      first.run_until(static_cast<int>(state.range(0)) * kRunsPerMinute);
      state_bytes = first.frontend().state_size();
      for (int i = 0; i < kRunsTimed; ++i) {
        std::vector<uint8_t> bytes = first.frontend().save_state();
        while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
        saved.push_back(std::move(bytes));
        first.run();
      }
    }
    SessionCore second;
    Spans loads;
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& kept : saved) {
      bytes.assign(kept.begin(), kept.end());
      bytes.resize(state_bytes);
      const Stamp start = now();
      const bool loaded = second.frontend().load_state(bytes);
      const Stamp end = now();
      if (!loaded) {
        state.SkipWithError("a state was refused");
        return;
      }
      loads.add(start, end);
      for (int r = 0; r < kAhead; ++r) second.frontend().run(0);
      second.frontend().take_sound();
    }
    loads.report(state, "second_instance");
  }
}
BENCHMARK(BM_CoreSecondInstance)->Arg(30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
