// Snapshots: at the start of a refresh the machine copies its devices, its conventional memory,
// the game's variables and, last, the game's place on its own stack into one run of bytes; a
// load puts them all back and goes on from that place, where the observers and the host then
// hear of it before the refresh is handled.
#include <algorithm>

#include "machine_state.h"
#include "state_variables.h"

namespace vpc {
namespace {

// Room for what varies from one snapshot to the next: the open files' windows, the frames.
constexpr size_t kSnapshotSlack = 64 * 1024;

void save_variables(StateWriter& out) {
  for (const StateVariable& v : state_variables())
    out.put_bytes({static_cast<const uint8_t*>(v.address), v.bytes});
}

void load_variables(StateReader& in) {
  for (const StateVariable& v : state_variables())
    in.get_bytes({static_cast<uint8_t*>(v.address), v.bytes});
}

}  // namespace

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;
Snapshot::Snapshot(Snapshot&&) noexcept = default;
Snapshot& Snapshot::operator=(Snapshot&&) noexcept = default;

bool Machine::can_take_snapshots() const {
  return s_->stack != nullptr;
}

void Machine::state_point() {
  State& s = *s_;
  if (s.stack == nullptr) return;
  for (bool again = true; again;) {
    const StateRequest request = s.host->state_request(s.now);
    if (request.load != nullptr) load_snapshot(*request.load, request.rerecord);
    if (request.take) take_snapshot(request.take_movie);
    again = request.take && request.ask_again;
  }
}

// The fixed-size parts first, then those that vary, then the game's place. Nothing this frame
// owns lives across keep_place: a load comes back here with the frame as it was copied.
void Machine::take_snapshot(bool with_movie) {
  State& s = *s_;
  settle_read_stream();
  s.taking = std::make_unique<Snapshot>();
  Snapshot& snapshot = *s.taking;
  snapshot.time = s.now;
  // About as large as the one before: one allocation, where a vector grown part by part would
  // take and give back a block at every doubling (and, in a heap that gives memory back to the
  // system, fault its pages in again at every snapshot).
  snapshot.bytes.reserve(s.snapshot_bytes + kSnapshotSlack);
  StateWriter out(snapshot.bytes);
  save_variables(out);
  out.put(s.vga);
  out.put(s.vectors);
  s.heap.save(out);
  out.put(s.now);
  out.put(s.next_refresh);
  out.put(s.interrupt_flag);
  out.put(s.speaker);
  out.put(s.bios_keys);
  s.keyboard.save(out);
  s.files.save(out, snapshot.files);
  snapshot.movie_length = s.movie.size();
  snapshot.has_movie = with_movie;
  if (with_movie) snapshot.movie = s.movie;
  s.report([&](MachineObserver& o) { snapshot.marks.push_back(o.on_state_taken(s.now)); });
  if (s.stack->keep_place(snapshot.bytes)) {
    after_load();
    return;
  }
  s.snapshot_bytes = snapshot.bytes.size();
  s.host->state_taken(std::move(*s.taking));
  s.taking.reset();
}

void Machine::load_snapshot(const Snapshot& snapshot, bool rerecord) {
  State& s = *s_;
  StateReader in(snapshot.bytes);
  load_variables(in);
  in.get_into(s.vga);
  in.get_into(s.vectors);
  s.heap.load(in);
  s.now = in.get<Ticks>();
  s.next_refresh = in.get<int64_t>();
  s.interrupt_flag = in.get<bool>();
  in.get_into(s.speaker);
  in.get_into(s.bios_keys);
  s.keyboard.load(in);
  s.files.load(in, snapshot.files);
  if (snapshot.has_movie) {
    s.movie = snapshot.movie;
  } else {
    s.movie.resize(std::min(s.movie.size(), snapshot.movie_length));
  }
  if (rerecord) ++s.rerecords;
  s.loading = &snapshot;
  s.stack->go_to_place(in.rest());
}

void Machine::after_load() {
  State& s = *s_;
  const Snapshot& snapshot = *s.loading;
  s.loading = nullptr;
  size_t n = 0;
  s.report([&](MachineObserver& o) {
    const ObserverMark* mark = n < snapshot.marks.size() ? snapshot.marks[n].get() : nullptr;
    ++n;
    o.on_state_loaded(s.now, mark, s.movie, s.rerecords);
  });
  s.host->state_loaded(s.now);
}

}  // namespace vpc
