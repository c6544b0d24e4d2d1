// The core's session: the machine and the game's stepped run, the host's side of each refresh
// (the inputs, the sound, the picture) and the states, loaded in place when this session took
// them and replayed from power-on otherwise.
#include "core.h"

#include <unistd.h>

#include <algorithm>
#include <random>
#include <utility>

namespace vpc {

struct LibretroCore::Session {
  std::unique_ptr<Machine> machine;
  std::unique_ptr<SteppedRun> run;  // after the machine, so it goes first
  ProcessToken token;
  // Every file open in a state this session took: the snapshot's bytes name them by address,
  // so they stay alive as long as such a state may come back.
  std::vector<std::shared_ptr<DosFile>> files;
};

namespace {

ProcessToken new_token() {
  std::random_device entropy;
  const uint64_t session = (uint64_t{entropy()} << 32) ^ entropy();
  return {static_cast<uint32_t>(::getpid()), session};
}

}  // namespace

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
  session->token = new_token();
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
  stereo_.clear();
  if (ended_) return false;
  pad_ = pad;
  const bool going = step(Pending::play);
  renderer_.render_until(session_->machine->now(), mono_);
  stereo_.resize(2 * mono_.size());
  for (size_t i = 0; i < mono_.size(); ++i) stereo_[2 * i] = stereo_[2 * i + 1] = mono_[i];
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

bool LibretroCore::save_state(std::span<uint8_t> out) {
  if (ended_) return false;
  step(Pending::take);
  Session& session = *session_;
  CoreState state;
  for (const std::shared_ptr<DosFile>& file : taken_.files) {
    auto known = std::find(session.files.begin(), session.files.end(), file);
    if (known == session.files.end()) known = session.files.insert(known, file);
    state.files.push_back(static_cast<uint32_t>(known - session.files.begin()));
  }
  scratch_.clear();
  renderer_.save(scratch_);
  const size_t renderer_bytes = scratch_.size();
  input_.save(scratch_);
  movie_.follow(session.machine->movie());
  state.version = version_;
  state.data_digest = digest_;
  state.token = session.token;
  state.time = taken_.time;
  state.snapshot = taken_.bytes;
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
  if (!ended_ && state->token == session_->token) return load_here(*state);
  return replay(*state);
}

// The session's own snapshot: its bytes and files put back, the machine goes back to it, and
// the movie is cut back (or replaced, for a state of a timeline since left).
bool LibretroCore::load_here(const CoreState& state) {
  Session& session = *session_;
  SpeakerRenderer renderer;
  CoreInput input = input_;
  if (!renderer.restore(state.renderer) || !input.restore(state.input)) {
    say("cannot load the state: a damaged state (its sound or keys)");
    return false;
  }
  loading_.files.clear();
  for (uint32_t file : state.files) {
    if (file >= session.files.size()) {
      say("cannot load the state: a damaged state (its open files)");
      return false;
    }
    loading_.files.push_back(session.files[file]);
  }
  movie_.follow(session.machine->movie());
  loading_.has_movie = !movie_.starts_with(state.movie, state.movie_count);
  loading_.movie_length = state.movie_count;
  loading_.movie.clear();
  if (loading_.has_movie &&
      !decode_movie(state.movie, state.movie_count, state.time, loading_.movie)) {
    say("cannot load the state: a damaged state (its movie)");
    return false;
  }
  loading_.time = state.time;
  loading_.bytes.assign(state.snapshot.begin(), state.snapshot.end());
  loading_.marks.clear();
  step(Pending::load);
  if (loading_.has_movie) {
    movie_.reset(session.machine->movie());
  } else {
    movie_.cut(state.movie_count);
  }
  renderer_ = renderer;
  input_ = std::move(input);
  forget_picture();
  show();
  return true;
}

// A state of another session or process: a new session replays its movie unseen from
// power-on up to its moment, where the sound and the keys are put back as they were.
bool LibretroCore::replay(const CoreState& state) {
  std::vector<StampedByte> movie;
  SpeakerRenderer renderer;
  CoreInput input = input_;
  if (!decode_movie(state.movie, state.movie_count, state.time, movie) ||
      !renderer.restore(state.renderer) || !input.restore(state.input)) {
    say("cannot load the state: a damaged state");
    return false;
  }
  start(&movie, state.time);
  if (ended_ || session_->machine->now() != state.time) {
    say("cannot load the state: its movie does not lead to its moment");
    return false;
  }
  renderer_ = renderer;
  input_ = std::move(input);
  return true;
}

}  // namespace vpc
