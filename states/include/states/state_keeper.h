// What a player's host does with the machine's states, with no window of its own: the
// quick-save slots (in memory, and on disk as save files), the rewind history, and the moment
// each key's request is carried out (the start of the next refresh). The host passes its
// machine's state calls through and shows the message each request leaves.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "recorders/save_file.h"
#include "states/rewind_history.h"

namespace vpc {

class StateKeeper {
 public:
  static constexpr int kSlots = 4;
  struct Options {
    Ticks rewind_length;                // 0: no rewind history
    std::filesystem::path slot_folder;  // where the slots' save files go; empty: none
    std::string program_version;
    Digest data_digest;
  };
  explicit StateKeeper(Options options);

  // The keys' requests, carried out at the next refresh.
  void quick_save() { save_asked_ = true; }
  void quick_load() { load_asked_ = true; }
  void select_slot(int step);  // +1 the next slot, -1 the one before, round
  void rewind(bool held);
  bool rewinding() const { return rewinding_; }
  int slot() const { return slot_; }
  // A request waits for the next refresh (a host that rests until an input must not).
  bool asked() const { return save_asked_ || load_asked_ || rewinding_ || release_asked_; }
  // Whether a slot holds a state of this run, and that state as a save file.
  bool slot_filled(int slot) const { return slots_[slot].has_value(); }
  std::optional<SaveFile> slot_save(int slot) const;

  // The machine's state calls, passed through by the host. The history takes a snapshot only
  // where the picture has changed since its last one (`new_picture`), so rewinding goes back
  // picture by picture and a still picture (the title's wait) costs nothing.
  StateRequest state_request(Ticks t, bool new_picture = true);
  void state_taken(Snapshot snapshot);
  void state_loaded(Ticks t);

  // What the last request came to, for the host's message line; empty once said.
  std::string take_message();
  const RewindHistory& history() const { return history_; }
  std::filesystem::path slot_file(int slot) const;

 private:
  void save_to_slot(Snapshot snapshot);

  Options options_;
  RewindHistory history_;
  std::array<std::optional<Snapshot>, kSlots> slots_;
  int slot_ = 0;
  bool save_asked_ = false;
  bool load_asked_ = false;
  bool saving_ = false;  // the snapshot being taken goes to the slot
  bool rewinding_ = false;
  bool release_asked_ = false;
  std::optional<Snapshot> rewound_;  // the snapshot the rewind went back to last
  enum class Loading { none, slot, rewind_step, rewind_end } loading_ = Loading::none;
  std::string message_;
};

}  // namespace vpc
