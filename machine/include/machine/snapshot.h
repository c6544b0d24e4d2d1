// A state of the machine and the game: everything needed to go on exactly from the start of a
// refresh, taken before that refresh is handled. Its bytes hold the game's stack with the
// addresses of this process, so only the process that took a snapshot can load it; a save
// file for another process is the run's movie instead (the keyboard bytes from power-on).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/stamped_byte.h"

struct DosFile;

namespace vpc {

class ObserverMark;

struct Snapshot {
  Snapshot();
  ~Snapshot();
  Snapshot(Snapshot&&) noexcept;
  Snapshot& operator=(Snapshot&&) noexcept;

  Ticks time = 0;
  // The machine, the game's variables and its place in its code. The parts whose size never
  // changes come first (the game's variables, video memory, conventional memory), so two
  // snapshots of one run differ byte for byte where the machine changed.
  std::vector<uint8_t> bytes;
  // The keyboard bytes from power-on up to time: how many, and the bytes themselves when they
  // were asked for (a snapshot kept on the side, such as a slot; a step of the rewind history
  // lies on the timeline played and needs only the count).
  size_t movie_length = 0;
  bool has_movie = false;
  std::vector<StampedByte> movie;
  // The files the game had open, kept open for the snapshot's sake.
  std::vector<std::shared_ptr<DosFile>> files;
  // What each observer (and then the host) gave to go back to this moment.
  std::vector<std::unique_ptr<ObserverMark>> marks;
};

// What a host wants done with the machine's state at the start of a refresh.
struct StateRequest {
  const Snapshot* load = nullptr;  // go back to this snapshot (it must outlive the load)
  bool rerecord = false;           // the load begins a new take: the rerecord count goes up
  bool take = false;               // take a snapshot (Host::state_taken receives it)
  bool take_movie = false;         // with the keyboard bytes themselves
  // After the snapshot is taken (or, when loading one taken with this set, after the load),
  // the host is asked again before the refresh is handled: a host that serves its caller's
  // requests one at a time between pictures (a libretro core) stays at this moment.
  bool ask_again = false;
};

}  // namespace vpc
