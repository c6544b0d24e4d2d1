// The machine's life: power-on, observers, the fault and stop paths, the shutdown that puts the
// machine back, and the current-machine scope that the free-function services act on.
#include "machine/machine.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "machine/message.h"
#include "machine_state.h"

namespace vpc {
namespace {

// Builds a machine around one State object, which the methods here read and change, and tracks
// which machine the free functions act on. Faults and stops travel as MachineStop exceptions,
// while shutdown collects what observers throw as a status and messages. A MachineScope must be
// alive before current_machine is called.
Machine* current = nullptr;

}  // namespace

Machine::Machine(std::filesystem::path data_dir, Host* host)
    : s_(std::make_unique<State>(std::move(data_dir), host)) {
  // Vector 9 has a handler from the start, since deliver_key fails on a null one.
  s_->vectors[kKeyboardVector] = &Machine::bios_keyboard_handler;
}

Machine::~Machine() = default;

void Machine::add_observer(MachineObserver* observer) {
  s_->observers.push_back(observer);
}

void Machine::set_until(Ticks until) {
  s_->until = until;
}

// Silent only when t lies ahead of the clock: with now at 100, 100 leaves the machine live and 101
// starts a silent stretch, which advance ends on reaching t.
void Machine::replay_until(Ticks t) {
  s_->live_at = t;
  s_->silent = t > s_->now;
}

void Machine::queue_key(Ticks stamp, uint8_t byte) {
  State& s = *s_;
  const Ticks kept = s.keyboard.queue(stamp, byte);
  // The movie gets the kept stamp, even during a silent replay; only the notifications below are
  // held back for bytes before live_at.
  s.movie.push_back({kept, byte});
  if (s.silent && kept < s.live_at) return;
  for (MachineObserver* observer : s.observers) observer->on_key_queued(kept, byte);
  s.host->on_key_queued(kept, byte);
}

size_t Machine::queued_keys() const {
  return s_->keyboard.queued();
}
std::span<const StampedByte> Machine::movie() const {
  return s_->movie;
}
uint32_t Machine::rerecords() const {
  return s_->rerecords;
}
Ticks Machine::now() const {
  return s_->now;
}
Display Machine::display() const {
  return Display{s_->vga.mode(), s_->vga.memory(), s_->vga.dac()};
}
uint8_t Machine::video_mode() const {
  return s_->vga.mode();
}
std::span<uint8_t, kVideoMemoryBytes> Machine::vram() {
  return s_->vga.memory();
}
const std::array<uint8_t, kDacBytes>& Machine::dac() const {
  return s_->vga.dac();
}
bool Machine::interrupt_flag() const {
  return s_->interrupt_flag;
}
bool Machine::keyboard_in_service() const {
  return s_->keyboard.in_service();
}
InterruptHandler Machine::vector(uint8_t n) const {
  return s_->vectors[n];
}
size_t Machine::bios_keys_buffered() const {
  return s_->bios_keys.size();
}
uint32_t Machine::heap_in_use() const {
  return s_->heap.in_use();
}

// Called by wait_key when no byte is queued. An override that returns is called again until a key
// arrives, so it must queue one or throw.
void Host::idle(Machine& /*machine*/) {
  throw MachineStop(ExitStatus::kScriptUsedUp, kNoKeyLeftMessage);
}

void Machine::fail(const std::string& message) {
  throw MachineStop(ExitStatus::kFault, message);
}

int Machine::shutdown(int status, std::vector<std::string>* messages) noexcept {
  State& s = *s_;
  if (s.shut_down) return status;
  // Set before any observer runs, so a repeated call returns at once with the status it was given.
  s.shut_down = true;
  // Put back without events: the program did not do these, the machine's owner did.
  s.speaker.control &= static_cast<uint8_t>(~kSpeakerGateAndData);
  s.vga.set_mode(kModeText, false);
  s.files.close_all();
  // Every observer gets its turn, whatever the one before it did.
  const auto each_observer = [&](auto&& report_to) {
    // The catches sit inside the callback, so a throw ends one observer's turn and not the loop. A
    // later failure replaces the status of an earlier one.
    s.report([&](MachineObserver& o) {
      try {
        report_to(o);
      } catch (const MachineStop& stop) {
        status = stop.status;
        if (messages != nullptr && !stop.message.empty()) messages->push_back(stop.message);
      } catch (const std::bad_alloc&) {
        status = code(ExitStatus::kFault);
        if (messages != nullptr) messages->push_back(kOutOfMemoryMessage);
      } catch (const std::exception& fault) {
        status = code(ExitStatus::kFault);
        if (messages != nullptr) messages->push_back(fault.what());
      } catch (...) {
        status = code(ExitStatus::kFault);
      }
    });
  };
  each_observer([&](MachineObserver& o) { o.on_end(s.now); });
  // A second pass, so that on_exit gets a status that already counts failures from on_end.
  each_observer([&](MachineObserver& o) { o.on_exit(s.now, status); });
  return status;
}

// read_stream holds bytes of the current machine's files only.
MachineScope::MachineScope(Machine& machine) : previous_(current) {
  // Settled before the switch, while the machine that filled the stream is still current.
  settle_read_stream();
  current = &machine;
}
MachineScope::~MachineScope() {
  settle_read_stream();
  // Restoring the previous machine lets scopes nest, as when deliver_key opens one around a
  // handler.
  current = previous_;
}

Machine& current_machine() {
  if (current == nullptr) throw std::logic_error("a PC service was called with no machine running");
  return *current;
}

}  // namespace vpc
