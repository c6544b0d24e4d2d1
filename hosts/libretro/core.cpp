// The core's session: the machine and the game's stepped run, the host's side of each refresh
// (the inputs, the sound, the picture) and the states, loaded from a moment this session kept
// on their timeline and replayed from power-on otherwise.
#include "core.h"

#include <algorithm>
#include <utility>

namespace vpc {

struct LibretroCore::Session {
  std::unique_ptr<Machine> machine;
  std::unique_ptr<SteppedRun> run;  // after the machine, so it goes first
};

LibretroCore::LibretroCore(std::filesystem::path data_folder, void (*entry)(), std::string version,
                           Digest digest)
    : data_folder_(std::move(data_folder)),
      entry_(entry),
      version_(std::move(version)),
      digest_(digest) {
  start(nullptr, 0);
}

LibretroCore::~LibretroCore() {
  session_.reset();
}

std::vector<std::string> LibretroCore::take_messages() {
  return std::exchange(messages_, {});
}

void LibretroCore::reset() {
  input_.forget_machine();
  start(nullptr, 0);
}

void LibretroCore::start(const std::vector<StampedByte>* movie, Ticks until) {
  // The kept snapshots hold the old session's stack: they go first.
  cache_.clear();
  session_.reset();
  ended_ = false;
  auto session = std::make_unique<Session>();
  session->machine = std::make_unique<Machine>(data_folder_, this);
  if (movie != nullptr) {
    // As --load does: the bytes are queued after the replay is set, so none is told of.
    session->machine->replay_until(until);
    for (const StampedByte& b : *movie) session->machine->queue_key(b.stamp, b.byte);
  }
  session->run = std::make_unique<SteppedRun>(*session->machine, entry_);
  session_ = std::move(session);
  renderer_ = SpeakerRenderer();
  movie_.reset(session_->machine->movie());
  step(Pending::none);
  forget_picture();
  show();
}

bool LibretroCore::step(Pending pending) {
  if (ended_) return false;
  pending_ = pending;
  const bool going = session_->run->step();
  pending_ = Pending::none;
  if (!going) end_run();
  return going;
}

void LibretroCore::end_run() {
  ended_ = true;
  for (const std::string& text : session_->run->messages()) say(text);
}

// The picture of the state point reached: as it was when the game has not run since the last
// one (the clock is still inside the same wait), else the display converted where it changed.
void LibretroCore::show() {
  const Machine& machine = *session_->machine;
  if (!game_ran_ && machine.now() < wait_ends_ && picture_ != nullptr) return;
  picture_ = converter_.show(machine.display());
  game_ran_ = false;
}

// Another moment: its picture is compared afresh, and none is kept as it was until the game
// begins a wait of that timeline.
void LibretroCore::forget_picture() {
  game_ran_ = true;
  wait_ends_ = 0;
}

void LibretroCore::on_wait(Ticks t, uint16_t ms) {
  game_ran_ = true;
  wait_ends_ = t + Ticks{ms} * kTicksPerMs;
}

bool LibretroCore::run(const PadState& pad) {
  mono_.clear();
  if (ended_) {
    stereo_.clear();
    return false;
  }
  pad_ = pad;
  const bool going = step(Pending::play);
  renderer_.render_until(session_->machine->now(), mono_);
  // Not emptied first: the count rarely changes, so the samples are written without a fill.
  stereo_.resize(2 * mono_.size());
  int16_t* out = stereo_.data();
  for (const int16_t sample : mono_) {
    *out++ = sample;
    *out++ = sample;
  }
  show();
  return going;
}

void LibretroCore::on_speaker_port(Ticks t, uint16_t port, uint8_t value) {
  game_ran_ = true;
  renderer_.port_write(t, port, value);
}

// A key wait: the run goes on through the next refresh, whose state point hands back to the
// front-end; the inputs it queues there end the wait at that refresh's time.
void LibretroCore::idle(Machine& machine) {
  machine.advance_through_refresh();
}

// Every refresh hands back to the front-end first; what it asked for is done when the game
// goes on. Nothing here lives across a load: the frame is given up by it.
StateRequest LibretroCore::state_request(Ticks /*t*/) {
  SteppedRun::yield_to_host();
  switch (pending_) {
    case Pending::play:
      input_.send(*session_->machine, pad_);
      return {};
    case Pending::take:
      return {.take = true, .ask_again = true};
    case Pending::load:
      return {.load = &loading_};
    case Pending::none:
      break;
  }
  return {};
}

void LibretroCore::state_taken(Snapshot snapshot) {
  taken_ = std::move(snapshot);
}

void LibretroCore::keep_moment() {
  step(Pending::take);
  movie_.follow(session_->machine->movie());
  cache_.keep(std::move(taken_), movie_.bytes(), movie_.count(), movie_.last_stamp());
}

bool LibretroCore::save_state(std::span<uint8_t> out) {
  if (ended_) return false;
  keep_moment();
  CoreState state;
  scratch_.clear();
  renderer_.save(scratch_);
  const size_t renderer_bytes = scratch_.size();
  input_.save(scratch_);
  state.version = version_;
  state.data_digest = digest_;
  state.time = session_->machine->now();
  state.renderer = std::span(scratch_).first(renderer_bytes);
  state.input = std::span(scratch_).subspan(renderer_bytes);
  state.movie = movie_.bytes();
  state.movie_count = static_cast<uint32_t>(movie_.count());
  if (write_core_state(state, out)) return true;
  // Said once: a front-end with run-ahead or rewind asks again at every refresh.
  if (!said_too_long_) {
    say("the game's state no longer fits the core's state size (" +
        std::to_string(kCoreStateBytes) + " bytes): its movie has grown too long");
  }
  said_too_long_ = true;
  return false;
}

bool LibretroCore::load_state(std::span<const uint8_t> in) {
  std::string fault;
  const std::optional<CoreState> state = read_core_state(in, fault);
  if (!state) {
    say("cannot load the state: " + fault);
    return false;
  }
  if (state->version != version_) {
    say("cannot load the state: it was made by version " + state->version + ", this is " +
        version_);
    return false;
  }
  if (state->data_digest != digest_) {
    say("cannot load the state: it was made with other data files (SHA-256 " +
        hex(state->data_digest).substr(0, 12) + ", this data " + hex(digest_).substr(0, 12) + ")");
    return false;
  }
  SpeakerRenderer renderer;
  CoreInput input = input_;
  if (!renderer.restore(state->renderer) || !input.restore(state->input)) {
    say("cannot load the state: a damaged state (its sound or keys)");
    return false;
  }
  const KeptMoment* kept =
      ended_ ? nullptr : cache_.find(state->time, state->movie, state->movie_count, loading_);
  const bool exact = kept != nullptr && kept->time == state->time;
  if (kept != nullptr ? !go_on_from(*kept, *state) : !replay(*state)) return false;
  renderer_ = renderer;
  input_ = std::move(input);
  forget_picture();
  show();
  // Kept, so that a load of a moment just after it (the next step of a rewind, another
  // instance's run-ahead) goes on from here.
  if (!exact) keep_moment();
  return true;
}

// A kept snapshot (in loading_) on the state's timeline: the machine goes back to it, its
// movie cut back (or replaced, for a timeline since left), then runs unseen through the
// state's later bytes up to its moment.
bool LibretroCore::go_on_from(const KeptMoment& kept, const CoreState& state) {
  Machine& machine = *session_->machine;
  std::vector<StampedByte> later;
  if (kept.time != state.time) {
    if (!decode_movie(state.movie, state.movie_count, state.time, later)) {
      say("cannot load the state: a damaged state (its movie)");
      return false;
    }
    later.erase(later.begin(), later.begin() + static_cast<std::ptrdiff_t>(kept.count));
  }
  movie_.follow(machine.movie());
  loading_.has_movie = !movie_.starts_with(kept.movie(), kept.count);
  loading_.movie.clear();
  if (loading_.has_movie) decode_movie(kept.movie(), kept.count, kept.time, loading_.movie);
  step(Pending::load);
  if (loading_.has_movie) {
    movie_.reset(machine.movie());
  } else {
    movie_.cut(kept.count);
  }
  for (const StampedByte& b : later) machine.queue_key(b.stamp, b.byte);
  while (!ended_ && machine.now() < state.time) step(Pending::none);
  if (ended_ || machine.now() != state.time) {
    say("cannot load the state: its movie does not lead to its moment");
    return false;
  }
  movie_.follow(machine.movie());
  return true;
}

// A state of another session or process: a new session replays its movie unseen from
// power-on up to its moment.
bool LibretroCore::replay(const CoreState& state) {
  std::vector<StampedByte> movie;
  if (!decode_movie(state.movie, state.movie_count, state.time, movie)) {
    say("cannot load the state: a damaged state (its movie)");
    return false;
  }
  start(&movie, state.time);
  if (ended_ || session_->machine->now() != state.time) {
    say("cannot load the state: its movie does not lead to its moment");
    return false;
  }
  return true;
}

}  // namespace vpc
