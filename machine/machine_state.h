// The machine's inside, shared by the files that implement its parts: the clock, the devices,
// the interrupt vectors and the observers that every event is reported to.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "bios_keyboard.h"
#include "dos_files.h"
#include "game_stack.h"
#include "heap.h"
#include "keyboard_controller.h"
#include "machine/machine.h"
#include "machine/speaker_ports.h"
#include "vga.h"

namespace vpc {

struct Machine::State {
  State(std::filesystem::path data_dir, Host* machine_host)
      : host(machine_host != nullptr ? machine_host : &no_host), files(std::move(data_dir)) {}

  // Calls report(observer) for every observer, then for the host.
  template <typename Report>
  void report(Report&& report_to) {
    if (silent) return;
    for (MachineObserver* observer : observers) report_to(*observer);
    report_to(*host);
  }

  Host no_host;  // the host of a machine made without one
  Host* host;
  std::vector<MachineObserver*> observers;
  Ticks now = 0;
  std::optional<Ticks> until;
  int64_t next_refresh = 0;  // number of the first refresh not yet handled
  bool interrupt_flag = true;
  bool shut_down = false;
  std::array<InterruptHandler, 256> vectors{};
  Vga vga;
  KeyboardController keyboard;
  BiosKeyBuffer bios_keys;
  SpeakerPorts speaker;
  Heap heap;
  DosFiles files;
  std::vector<StampedByte> movie;
  uint32_t rerecords = 0;
  // A replay of a save's movie runs without observers and host until live_at.
  bool silent = false;
  Ticks live_at = 0;
  GameStack* stack = nullptr;         // the game's own stack while run_program runs it there
  std::unique_ptr<Snapshot> taking;   // the snapshot being taken, off the game's stack
  size_t snapshot_bytes = 0;          // the size of the last snapshot taken
  const Snapshot* loading = nullptr;  // the snapshot being loaded, until the observers heard
};

}  // namespace vpc
