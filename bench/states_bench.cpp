// The machine's states on the real game at points of a player's session in the stages: the
// keyboard script $PK_SESSION_KEYS (bench/run.py writes it with bench/session_keys.py), the
// data of $PK_DATA_DIR, else build/data. Each benchmark is one run of the game on a host that
// asks for states at the start of refreshes and times each of them on the steady clock (and on
// the thread's CPU clock beside it); the counters are the median, the 99th percentile and the
// slowest of those spans, in microseconds. The session is replayed unseen up to a little before
// the minute given (as --load does) and played from there. bench/run.py runs each benchmark in
// a process of its own, as a player's program would be.
//
//   BM_QuickSave/M    a snapshot with its movie at each refresh of the 10 s before minute M,
//                     from state_request's return to state_taken
//   BM_QuickSaveToSlot/M  the state keeper's whole quick save there: the snapshot, the save
//                     file encoded and written into its slot folder
//   BM_QuickLoad/M    a snapshot taken at minute M and loaded at each of the 700 refreshes
//                     after it (the game held at that moment), from state_request's return to
//                     state_loaded
//   BM_Rewind/M       the state keeper with 60 s of history over the 61 s of play before
//                     minute M (each refresh's take and push timed), then the rewind held until
//                     the history is empty: each step from the keeper's request (the pop) to the
//                     end of the load, the wall time from one step to the next, and the history's
//                     size as its bytes() counts it and as the heap's growth shows it
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/program.h"
#include "machine/machine.h"
#include "recorders/key_script.h"
#include "spans.h"
#include "states/state_keeper.h"

namespace {

using Clock = std::chrono::steady_clock;
using vpc::Ticks;

constexpr Ticks kMinute = 60 * vpc::kTicksPerSecond;
constexpr int kRefreshesTimed = 700;  // 10 s of refreshes

std::filesystem::path data_dir() {
  const char* dir = std::getenv("PK_DATA_DIR");
  return dir != nullptr ? dir : "build/data";
}

const std::vector<vpc::ScriptedByte>& session() {
  static const std::vector<vpc::ScriptedByte> script = [] {
    const char* path = std::getenv("PK_SESSION_KEYS");
    return path != nullptr ? vpc::load_key_script(path).bytes : std::vector<vpc::ScriptedByte>{};
  }();
  return script;
}

using pk_bench::now;
using pk_bench::Spans;
using pk_bench::Stamp;

// A player's host: the session's keys reach the machine at the refresh they are stamped for,
// as a window takes them in, rather than all queued at the start as a headless script is (the
// keyboard's queue, and so each snapshot, then holds only what is pressed now).
class SessionHost : public vpc::Host {
 public:
  void refresh(vpc::Machine& machine, Ticks t) override {
    const std::vector<vpc::ScriptedByte>& keys = session();
    const auto before = [](const vpc::ScriptedByte& b, Ticks when) { return b.stamp < when; };
    const auto from = std::lower_bound(keys.begin(), keys.end(), t, before);
    const auto to = std::lower_bound(from, keys.end(), t + vpc::kRefreshTicks, before);
    for (auto b = from; b != to; ++b) machine.queue_key(b->stamp, b->byte);
  }
};

// The session on host, replayed unseen up to `live` (its keys before then queued at the start,
// as --load queues a save's) and played from there until `until`, or until the host stops it
// as --until would. False, with the benchmark skipped, unless the run went that far.
bool play_session(benchmark::State& state, vpc::Host& host, Ticks live, Ticks until) {
  if (session().empty()) {
    state.SkipWithError("PK_SESSION_KEYS names no session script (bench/session_keys.py)");
    return false;
  }
  vpc::Machine machine(data_dir(), &host);
  machine.set_until(until);
  machine.replay_until(live);
  for (const vpc::ScriptedByte& b : session()) {
    if (b.stamp < live) machine.queue_key(b.stamp, b.byte);
  }
  const int status = vpc::run_program(machine, program_entry);
  if (status != vpc::code(vpc::ExitStatus::kUntilReached)) {
    const std::string why = "the session ended with status " + std::to_string(status);
    state.SkipWithError(why.c_str());
    return false;
  }
  return true;
}

// The bytes malloc has handed out and not had back: what the history holds beyond what it
// counts in bytes() shows here.
size_t heap_in_use() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

[[noreturn]] void stop_run() {
  throw vpc::MachineStop(vpc::ExitStatus::kUntilReached);
}

// A snapshot with its movie at every refresh played.
class QuickSaveHost final : public SessionHost {
 public:
  vpc::StateRequest state_request(Ticks) override {
    asked_ = now();
    return {.take = true, .take_movie = true};
  }
  void state_taken(vpc::Snapshot snapshot) override {
    takes.add(asked_, now());
    snapshot_bytes = snapshot.bytes.size();
    movie_bytes = snapshot.movie.size();
    kept_ = std::move(snapshot);  // the one before is let go after its span
  }
  Spans takes;
  size_t snapshot_bytes = 0;
  size_t movie_bytes = 0;

 private:
  Stamp asked_;
  std::optional<vpc::Snapshot> kept_;
};

void BM_QuickSave(benchmark::State& state) {
  const Ticks point = state.range(0) * kMinute;
  for (auto _ : state) {
    QuickSaveHost host;
    if (!play_session(state, host, point - vpc::refresh_time(kRefreshesTimed), point)) return;
    host.takes.report(state, "take");
    state.counters["snapshot_bytes"] = static_cast<double>(host.snapshot_bytes);
    state.counters["movie_bytes"] = static_cast<double>(host.movie_bytes);
  }
}
BENCHMARK(BM_QuickSave)->Arg(2)->Arg(30)->Iterations(1)->Repetitions(1);

// The state keeper asked for a quick save at every refresh, its slot's save file written into
// a folder of its own.
class SlotHost final : public SessionHost {
 public:
  explicit SlotHost(const std::filesystem::path& folder)
      : keeper_({0, folder, "bench", vpc::Digest{}}) {}
  void refresh(vpc::Machine& machine, Ticks t) override {
    SessionHost::refresh(machine, t);
    keeper_.quick_save();
  }
  vpc::StateRequest state_request(Ticks t) override {
    const vpc::StateRequest request = keeper_.state_request(t);
    asked_ = now();
    return request;
  }
  void state_taken(vpc::Snapshot snapshot) override {
    keeper_.state_taken(std::move(snapshot));
    saves.add(asked_, now());
  }
  Spans saves;

 private:
  vpc::StateKeeper keeper_;
  Stamp asked_;
};

void BM_QuickSaveToSlot(benchmark::State& state) {
  const Ticks point = state.range(0) * kMinute;
  std::string folder = (std::filesystem::temp_directory_path() / "pk-bench-slots-XXXXXX");
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  for (auto _ : state) {
    SlotHost host(folder);
    if (!play_session(state, host, point - vpc::refresh_time(kRefreshesTimed), point)) break;
    host.saves.report(state, "save");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_QuickSaveToSlot)->Arg(30)->Iterations(1)->Repetitions(1);

// Takes a snapshot with its movie at the first refresh played, then loads it at every refresh.
class QuickLoadHost final : public SessionHost {
 public:
  void refresh(vpc::Machine& machine, Ticks t) override {
    if (loads.count() == kRefreshesTimed) stop_run();
    SessionHost::refresh(machine, t);
  }
  vpc::StateRequest state_request(Ticks) override {
    if (!kept_) return {.take = true, .take_movie = true};
    asked_ = now();
    return {.load = &*kept_, .rerecord = true};
  }
  void state_taken(vpc::Snapshot snapshot) override { kept_ = std::move(snapshot); }
  void state_loaded(Ticks) override { loads.add(asked_, now()); }
  Spans loads;

 private:
  Stamp asked_;
  std::optional<vpc::Snapshot> kept_;
};

void BM_QuickLoad(benchmark::State& state) {
  const Ticks point = state.range(0) * kMinute;
  for (auto _ : state) {
    QuickLoadHost host;
    if (!play_session(state, host, point, point + kMinute)) return;
    host.loads.report(state, "load");
  }
}
BENCHMARK(BM_QuickLoad)->Arg(2)->Arg(30)->Iterations(1)->Repetitions(1);

// The state keeper as a player's host drives it: its history filled at every refresh of play,
// then the rewind key held from `rewind_at` on. The run stops once the history is used up.
class RewindHost final : public SessionHost {
 public:
  explicit RewindHost(Ticks rewind_at)
      : keeper_({kMinute, {}, "bench", vpc::Digest{}}), rewind_at_(rewind_at) {}
  // While the rewind key is held the player presses nothing else.
  void refresh(vpc::Machine& machine, Ticks t) override {
    if (keeper_.rewinding()) {
      if (keeper_.history().empty()) stop_run();
    } else if (t < rewind_at_) {
      SessionHost::refresh(machine, t);
    } else {
      history_bytes = keeper_.history().bytes();
      history_heap_bytes = heap_in_use() - *heap_before_;
      history_snapshots = keeper_.history().size();
      keeper_.rewind(true);
    }
  }
  vpc::StateRequest state_request(Ticks t) override {
    if (!heap_before_) heap_before_ = heap_in_use();
    const Stamp start = now();
    if (keeper_.rewinding()) {
      if (step_started_) between_steps.add(*step_started_, start);
      if (!step_started_) first_step_ = start.wall;
      step_started_ = start;
    }
    const vpc::StateRequest request = keeper_.state_request(t);
    asked_ = now();
    return request;
  }
  void state_taken(vpc::Snapshot snapshot) override {
    const Stamp taken = now();
    takes.add(asked_, taken);
    keeper_.state_taken(std::move(snapshot));
    pushes.add(taken, now());
  }
  void state_loaded(Ticks t) override {
    keeper_.state_loaded(t);
    steps.add(*step_started_, now());
  }
  // The pace of the rewind, from its first step's start to its last step's.
  double steps_per_second() const {
    const std::chrono::duration<double> rewinding = step_started_->wall - first_step_;
    return static_cast<double>(steps.count() - 1) / rewinding.count();
  }
  Spans takes, pushes, steps, between_steps;
  size_t history_bytes = 0;
  size_t history_heap_bytes = 0;  // the heap's growth from the first refresh played
  size_t history_snapshots = 0;

 private:
  vpc::StateKeeper keeper_;
  Ticks rewind_at_;
  Stamp asked_;
  std::optional<size_t> heap_before_;
  Clock::time_point first_step_;
  std::optional<Stamp> step_started_;
};

void BM_Rewind(benchmark::State& state) {
  const Ticks point = state.range(0) * kMinute;
  for (auto _ : state) {
    RewindHost host(point);
    if (!play_session(state, host, point - kMinute - vpc::kTicksPerSecond, point + kMinute)) return;
    host.takes.report(state, "take");
    host.pushes.report(state, "push");
    host.steps.report(state, "step");
    host.between_steps.report(state, "between_steps");
    state.counters["history_bytes"] = static_cast<double>(host.history_bytes);
    state.counters["history_heap_bytes"] = static_cast<double>(host.history_heap_bytes);
    state.counters["history_snapshots"] = static_cast<double>(host.history_snapshots);
    state.counters["steps_per_second"] = host.steps_per_second();
  }
}
BENCHMARK(BM_Rewind)->Arg(2)->Arg(10)->Arg(20)->Arg(30)->Iterations(1)->Repetitions(1);

}  // namespace
