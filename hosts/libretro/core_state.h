// The bytes of the core's state, what retro_serialize writes: always kCoreStateBytes, so the
// size stays fixed for the whole session (a front-end allocates it once). They hold only what
// any process of this program makes the same from the same play, so that two front-ends
// playing together (netplay) can compare their states byte for byte: the moment, the
// renderer's and the input's state, and the movie from power-on. The session that played it
// goes back to that moment from a snapshot it kept (state_cache.h); any other replays the
// movie. Layout, numbers as in memory (little-endian):
//   "PKCORE\r\n"  format (u32)  program version (16 bytes, NUL-padded)  data digest (32)
//   time (i64)  lengths (u32 each): renderer, input, movie; movie count (u32)
//   then those parts in that order, and zeros to the end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "machine/emulated_time.h"
#include "recorders/save_file.h"

namespace vpc {

// A session of a run of the game on twelve hours of heavy play: the movie grows by about 40 kB
// in half an hour of play.
inline constexpr size_t kCoreStateBytes = size_t{1} << 20;
inline constexpr size_t kCoreVersionBytes = 16;

struct CoreState {
  std::string version;  // the program's, at most kCoreVersionBytes
  Digest data_digest{};
  Ticks time = 0;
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
