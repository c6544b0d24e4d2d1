// The virtual PC: one emulated clock and the devices the game touches, modelled on their
// registers. The free functions of hardware.h and services.h act on the machine made current
// by a MachineScope; hosts, writers and tests drive and watch it through this class.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/exit_status.h"
#include "machine/hardware.h"
#include "machine/services.h"
#include "machine/snapshot.h"
#include "machine/stamped_byte.h"

namespace vpc {

class Machine;

// Thrown to end a run at once: exit_program, a service fault, --until, a headless script used
// up at a key wait, a closed window. run_program catches it.
struct MachineStop {
  explicit MachineStop(ExitStatus why, std::string text = {})
      : status(code(why)), message(std::move(text)) {}
  // exit_program: the program's own status, its low byte.
  static MachineStop program_exit(int program_status) {
    MachineStop stop(ExitStatus::kNormalEnd);
    stop.status = program_status & 0xFF;
    return stop;
  }

  int status;
  std::string message;  // printed through print_message when not empty
};

// The message of status 4: the game waits for a key and no keyboard byte will ever come.
inline constexpr const char* kNoKeyLeftMessage = "keyboard script used up while waiting for a key";
// The message of a run that found no memory for what it had to do (status 1).
inline constexpr const char* kOutOfMemoryMessage = "out of memory";

// What a 70 Hz refresh shows: the mode, the 64000 pixel indices and the DAC (6-bit values).
struct Display {
  uint8_t mode;
  std::span<const uint8_t, kVideoMemoryBytes> pixels;
  std::span<const uint8_t, kDacBytes> dac;
};

// What an observer keeps with a state of the machine, to go back to it when the state is loaded.
class ObserverMark {
 public:
  virtual ~ObserverMark() = default;
};

// Everything the machine reports, in the order it happens; t is the emulated time.
class MachineObserver {
 public:
  virtual ~MachineObserver() = default;
  virtual void on_mode(Ticks /*t*/, uint8_t /*mode*/) {}
  virtual void on_palette_upload(Ticks /*t*/) {}                     // 0 written to port 0x3C8
  virtual void on_open(Ticks /*t*/, const std::string& /*name*/) {}  // a data file opened
  virtual void on_vector(Ticks /*t*/, uint8_t /*n*/, bool /*game_handler*/) {}
  virtual void on_key_queued(Ticks /*stamp*/, uint8_t /*byte*/) {}  // a byte reached the machine
  virtual void on_irq(Ticks /*stamp*/, uint8_t /*byte*/) {}         // a byte delivered to vector 9
  virtual void on_wait(Ticks /*t*/, uint16_t /*ms*/) {}             // wait_ms begins
  virtual void on_key(Ticks /*t*/) {}                               // wait_key returns
  virtual void on_tone(Ticks /*t*/, uint16_t /*value*/, uint16_t /*divisor*/) {}
  virtual void on_tone_off(Ticks /*t*/) {}
  // Every write to ports 0x42, 0x43 and 0x61, for the speaker's sound.
  virtual void on_speaker_port(Ticks /*t*/, uint16_t /*port*/, uint8_t /*value*/) {}
  virtual void on_refresh(Ticks /*t*/, const Display& /*display*/) {}
  // A state of the machine is taken at t, before the refresh of t is handled (a quick save, a
  // step of the rewind history). An observer that can go back to here returns what it needs.
  virtual std::unique_ptr<ObserverMark> on_state_taken(Ticks /*t*/) { return nullptr; }
  // A state taken at t is loaded and the run goes on from there: mark is what on_state_taken
  // returned for it (nullptr if none). movie is every keyboard byte of the timeline now played,
  // from power-on up to t, as queued; rerecords counts the loads of this run (a rewind let go
  // counts one).
  virtual void on_state_loaded(Ticks /*t*/, const ObserverMark* /*mark*/,
                               std::span<const StampedByte> /*movie*/, uint32_t /*rerecords*/) {}
  // The run is over and the machine put back: write out what is pending. A write that fails
  // throws MachineStop with kWriteFailed, which becomes the run's status.
  virtual void on_end(Ticks /*t*/) {}
  // The process ends with this status (after every observer's on_end).
  virtual void on_exit(Ticks /*t*/, int /*status*/) {}
};

// The host the machine runs on. It sees every event as an observer (after the writers) and
// decides what happens when the game waits for a key with no keyboard byte queued. A machine
// made without a host runs on this base: nothing to pace, and a key wait nothing can end.
class Host : public MachineObserver {
 public:
  // Called after the observers at every refresh: the window host paces, pumps events (queueing
  // their bytes with queue_key) and presents. May throw MachineStop (window closed).
  virtual void refresh(Machine& /*machine*/, Ticks /*t*/) {}
  // The game waits for a key and nothing is queued: make emulated time pass (window host:
  // Machine::advance_through_refresh) or, as here, end the run with kScriptUsedUp.
  virtual void idle(Machine& machine);
  // At the start of every refresh, before it is handled: a snapshot to take or to load there.
  // Called on the game's stack in a frame the load discards: keep nothing in locals across it.
  virtual StateRequest state_request(Ticks /*t*/) { return {}; }
  virtual void state_taken(Snapshot /*snapshot*/) {}
  // The machine went back to a snapshot taken at t, the observers heard of it, and the refresh
  // of t is about to be handled.
  virtual void state_loaded(Ticks /*t*/) {}
};

class Machine {
 public:
  explicit Machine(std::filesystem::path data_dir = ".", Host* host = nullptr);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void add_observer(MachineObserver* observer);  // not owned; must outlive the run
  void set_until(Ticks until);                   // --until: stop with status 3 at this time
  // --load: the run goes on from emulated time t of a save whose keyboard bytes the caller
  // queues; until then the machine runs as fast as it can and tells no observer and not the
  // host anything (a byte queued for t or later is told of as it is queued).
  void replay_until(Ticks t);

  // Keyboard bytes arriving at the keyboard controller, stamped with emulated time (stamps
  // are kept non-decreasing). Each byte is one keyboard interrupt.
  void queue_key(Ticks stamp, uint8_t byte);
  size_t queued_keys() const;
  // Every keyboard byte queued since power-on on the timeline played (a load puts back the
  // loaded state's), and how many loads this run has had: what a movie of the run holds.
  std::span<const StampedByte> movie() const;
  uint32_t rerecords() const;

  // Moves the clock on by dt. Every refresh and every deliverable keyboard byte whose time
  // lies in [now, now + dt) is handled in time order (a refresh before a byte of the same
  // time). A byte is deliverable while the interrupt flag is set and the previous keyboard
  // interrupt has been acknowledged; otherwise it waits for a later advance.
  void advance(Ticks dt);
  // Moves the clock to the next refresh not yet handled, handles it and stops there. A host's
  // idle uses it: a key that the refresh queues, stamped with that time, is then taken by the
  // key wait at its own stamp, exactly as a replay of the recording takes it.
  void advance_through_refresh();
  // Whether this machine can take snapshots now: the game runs on its own stack (run_program).
  bool can_take_snapshots() const;
  // Throws the pending stop request, if any (request_stop). The clock looks at it at every
  // refresh and key wait; a host that holds the machine inside a refresh (a pause) looks too.
  void take_stop_request();

  Ticks now() const;
  Display display() const;
  uint8_t video_mode() const;
  std::span<uint8_t, kVideoMemoryBytes> vram();
  const std::array<uint8_t, kDacBytes>& dac() const;
  bool interrupt_flag() const;
  bool keyboard_in_service() const;  // an interrupt delivered and not yet acknowledged
  InterruptHandler vector(uint8_t n) const;
  size_t bios_keys_buffered() const;
  uint32_t heap_in_use() const;

  // Ends the run with kFault and the message.
  [[noreturn]] void fail(const std::string& message);
  // Puts the machine back (text mode, speaker off, files closed), reports on_end and then
  // on_exit. An observer that fails there makes the status its own (kWriteFailed for a write)
  // and adds its message to `messages`. Returns the final status. Idempotent; never throws.
  int shutdown(int status, std::vector<std::string>* messages = nullptr) noexcept;

  // The hardware and services behind the free functions.
  void out(uint16_t port, uint8_t value);
  uint8_t in(uint16_t port);
  void set_interrupt_flag(bool enabled);
  void bios_video(uint16_t ax);
  FileHandle open(const char* name, bool required);
  size_t read(void* buffer, size_t bytes, FileHandle file, bool required);
  void seek(FileHandle file, int32_t offset, int origin);
  int read_byte(FileHandle file);
  void close(FileHandle file);
  void require_size(FileHandle file, int32_t min_bytes);
  void* alloc(uint32_t bytes);
  void free(void* block);
  void start_tone(uint16_t value);
  void stop_tone();
  void wait_ms(uint16_t ms);
  void wait_key();
  InterruptHandler get_vector(uint8_t n) const;
  void set_vector(uint8_t n, InterruptHandler handler);

  // The BIOS keyboard interrupt handler that vector 9 holds at power-on: reads port 0x60, keeps
  // a typed key in the BIOS key buffer, acknowledges the interrupt.
  static void bios_keyboard_handler();

 private:
  struct State;
  // When the next keyboard byte can be delivered, or kNoDeliverableKey. A plain time rather
  // than an optional: it is asked at every advance, and this is measurably cheaper.
  static constexpr Ticks kNoDeliverableKey = INT64_MAX;
  Ticks deliverable_key_time() const;
  void handle_refresh();
  void handle_events_before(Ticks limit);
  // The start of a refresh: where snapshots are taken and loaded.
  void state_point();
  void take_snapshot(bool with_movie);
  [[noreturn]] void load_snapshot(const Snapshot& snapshot, bool rerecord);
  void after_load();
  void deliver_key();

  std::unique_ptr<State> s_;
  friend class SteppedRun;
};

// Makes a machine the one that the free-function services act on, for the scope's lifetime.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

Machine& current_machine();

// Runs the game's entry on the machine: a normal return ends with status 0, a MachineStop with
// its status. The machine is shut down either way, and then the stop's message (if any) goes
// to standard error. Returns the exit status.
int run_program(Machine& machine, void (*entry)());

}  // namespace vpc
