// The game as a libretro core sees it, without libretro's own types: a session of the machine
// run a refresh at a time on the game's own stack (SteppedRun), its picture and sound, the
// player's inputs, and its states. Each run goes from one refresh's state point to the next
// one's: the inputs are queued there at the refresh's time, the game runs through the refresh
// and up to the next, and the picture that next refresh shows is the run's, with the sound up
// to it. A state is taken and loaded at that point too, so it falls between two runs.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core_input.h"
#include "core_picture.h"
#include "core_state.h"
#include "machine/machine.h"
#include "machine/stepped_run.h"
#include "movie_encoding.h"
#include "sound/speaker_renderer.h"
#include "state_cache.h"

namespace vpc {

class LibretroCore final : public Host {
 public:
  // The game's entry run on a machine over the data folder (already checked); `version` and
  // `digest` name the program and that data in every state, so that another process replays a
  // state only with the same ones.
  LibretroCore(std::filesystem::path data_folder, void (*entry)(), std::string version,
               Digest digest);
  ~LibretroCore() override;

  // One refresh with these inputs. False once the game has ended (now or before): its
  // messages are then in take_messages().
  bool run(const PadState& pad);
  void key_event(uint16_t usage, bool down) { input_.key_event(usage, down); }
  // The picture of the last run (or of the first refresh, before any), rows of
  // CorePicture::kPitchBytes, and the last run's sound as 48 kHz stereo frames (left, right).
  const uint32_t* picture() const { return picture_; }
  std::span<const int16_t> sound() const { return stereo_; }
  // Power-on again.
  void reset();
  bool ended() const { return ended_; }
  // What the game or the core said since the last call (a run's end, a state refused).
  std::vector<std::string> take_messages();

  // The state of this moment over all of `out` (kCoreStateBytes); false when it does not fit
  // or the game has ended.
  bool save_state(std::span<uint8_t> out);
  // Goes back (or on) to the moment of a state: from the latest moment this session kept on
  // the state's timeline (at once when it is the state's own), else by replaying its movie from
  // power-on. False, with a message, for bytes that are no state of this program and data.
  bool load_state(std::span<const uint8_t> in);

 private:
  enum class Pending { none, play, take, load };
  struct Session;

  // Host. Every event but the wait's own tells that the game may have drawn since the last
  // picture; inside one wait_ms nothing of the game runs, so the picture stays as it was.
  void on_mode(Ticks, uint8_t) override { game_ran_ = true; }
  void on_palette_upload(Ticks) override { game_ran_ = true; }
  void on_open(Ticks, const std::string&) override { game_ran_ = true; }
  void on_vector(Ticks, uint8_t, bool) override { game_ran_ = true; }
  void on_irq(Ticks, uint8_t) override { game_ran_ = true; }
  void on_wait(Ticks t, uint16_t ms) override;
  void on_key(Ticks) override { game_ran_ = true; }
  void on_tone(Ticks, uint16_t, uint16_t) override { game_ran_ = true; }
  void on_tone_off(Ticks) override { game_ran_ = true; }
  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override;
  void idle(Machine& machine) override;
  StateRequest state_request(Ticks t) override;
  void state_taken(Snapshot snapshot) override;

  // A new session: power-on, or the replay of a movie up to `until` (then nullptr until).
  void start(const std::vector<StampedByte>* movie, Ticks until);
  // Hands the game its next step; false when it ends there.
  bool step(Pending pending);
  void end_run();
  void show();
  void forget_picture();
  // Takes a snapshot of this moment into the cache.
  void keep_moment();
  bool go_on_from(const KeptMoment& kept, const CoreState& state);
  bool replay(const CoreState& state);
  void say(std::string text) { messages_.push_back(std::move(text)); }

  std::filesystem::path data_folder_;
  void (*entry_)();
  std::string version_;
  Digest digest_;
  std::unique_ptr<Session> session_;
  bool ended_ = false;
  Pending pending_ = Pending::none;
  PadState pad_;  // the inputs of the run under way
  CoreInput input_;
  SpeakerRenderer renderer_;
  CorePicture converter_;
  const uint32_t* picture_ = nullptr;
  bool game_ran_ = true;  // since the last picture was taken
  Ticks wait_ends_ = 0;   // the end of the last wait_ms begun
  std::vector<int16_t> mono_;
  std::vector<int16_t> stereo_;
  MovieEncoding movie_;
  Snapshot taken_;    // the snapshot of the last take
  Snapshot loading_;  // the snapshot a load_state goes back to
  StateCache cache_;
  std::vector<uint8_t> scratch_;
  std::vector<std::string> messages_;
  bool said_too_long_ = false;
};

}  // namespace vpc
