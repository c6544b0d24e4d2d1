// The snapshots this session took, kept so that a state (whose bytes hold only what every
// process shares: the moment, the sound's and keys' state and the movie) loads in place: the
// newest few whole, for run-ahead and a front-end's quick load, and about one a second of play
// packed and kept longer, thinned as they age, so that a rewind or another instance of the
// core goes on from the nearest one before the state's moment instead of from power-on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/snapshot.h"
#include "states/byte_packer.h"

namespace vpc {

// A kept moment: its time and its movie (movie_encoding.h), which tell the timelines it lies on.
// The moments of one timeline share its encoding, each the first bytes of it: a timeline only
// ever grows at its end, so what a moment holds of it never changes.
struct KeptMoment {
  Ticks time = 0;
  std::shared_ptr<std::vector<uint8_t>> timeline;
  size_t movie_bytes = 0;
  size_t count = 0;      // the movie's entries
  Ticks last_stamp = 0;  // the stamp of its movie's last byte (0 with none)
  std::span<const uint8_t> movie() const { return {timeline->data(), movie_bytes}; }
};

class StateCache {
 public:
  void clear();
  // A snapshot of this session with its movie: `count` entries, the last stamped `last_stamp`.
  void keep(Snapshot snapshot, std::span<const uint8_t> movie, size_t count, Ticks last_stamp);
  // The latest kept moment on the timeline of a state at `time` whose movie is `movie`
  // (`count` entries): at or before that time, its movie the first entries of that one, and
  // none of that one's later bytes stamped before it. Its snapshot (the bytes, the files, the
  // time and the movie's length) is copied into `into`. Nullptr when there is none; valid
  // until the next keep or clear.
  const KeptMoment* find(Ticks time, std::span<const uint8_t> movie, size_t count, Snapshot& into);
  // The bytes held, whole and packed.
  size_t bytes() const;

 private:
  struct Entry {
    KeptMoment moment;
    Snapshot snapshot;            // for a packed one, all but its bytes
    std::vector<uint8_t> packed;  // a packed one's bytes
    size_t size = 0;              // its bytes' count
  };
  // The timeline a moment with this movie shares: the newest moment's, grown at its end when
  // the movie goes on from it, else a timeline of its own.
  std::shared_ptr<std::vector<uint8_t>> timeline_of(std::span<const uint8_t> movie);
  void keep_packed(const Snapshot& snapshot, const KeptMoment& moment);
  void thin();

  std::deque<Entry> recent_;   // whole, newest first
  std::vector<Entry> packed_;  // in the order of their times
  BytePacker packer_;
};

}  // namespace vpc
