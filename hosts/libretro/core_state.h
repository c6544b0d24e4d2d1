// The bytes of the core's state, what retro_serialize writes: always kCoreStateBytes, so the
// size stays fixed for the whole session (a front-end allocates it once). They hold the moment,
// the machine's snapshot (its bytes hold this process's addresses: only the session that took
// it loads it, which the process token tells), the renderer's and the input's state, and the
// movie from power-on, from which any other process replays the same moment exactly. Layout,
// numbers as in memory (little-endian):
//   "PKCORE\r\n"  format (u32)  program version (16 bytes, NUL-padded)  data digest (32)
//   token: process id (u32) and a random number of the session (u64)  time (i64)
//   lengths (u32 each): snapshot, files, renderer, input, movie; movie count (u32)
//   then those parts in that order (files as u32 numbers), and zeros to the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/emulated_time.h"
#include "recorders/save_file.h"

namespace vpc {

// A session of a run of the game on four hours of heavy play: a snapshot is about 670 kB and
// the movie grows by about 40 kB in half an hour of play.
inline constexpr size_t kCoreStateBytes = size_t{1} << 20;
inline constexpr size_t kCoreVersionBytes = 16;

// Which session of which process took a snapshot.
struct ProcessToken {
  uint32_t process = 0;
  uint64_t session = 0;
  friend bool operator==(const ProcessToken&, const ProcessToken&) = default;
};

struct CoreState {
  std::string version;  // the program's, at most kCoreVersionBytes
  Digest data_digest{};
  ProcessToken token;
  Ticks time = 0;
  std::span<const uint8_t> snapshot;
  std::vector<uint32_t> files;  // the snapshot's open files, by their number in the session
  std::span<const uint8_t> renderer;
  std::span<const uint8_t> input;
  std::span<const uint8_t> movie;  // movie_encoding.h
  uint32_t movie_count = 0;
};

// Writes the state over all of out (kCoreStateBytes); false when its parts do not fit.
bool write_core_state(const CoreState& state, std::span<uint8_t> out);
// The state in these bytes, its parts pointing into them; nothing, with the fault said in
// `fault`, for bytes that are no state of this core.
std::optional<CoreState> read_core_state(std::span<const uint8_t> in, std::string& fault);

}  // namespace vpc
