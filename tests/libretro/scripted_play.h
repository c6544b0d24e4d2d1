// Plays for the core written as what the player holds from one run to another (RetroPad
// buttons, keyboard keys, the stick), and the keyboard script that gives a headless run the
// same keys: each PC key pressed when its first holder goes down and released when its last
// lets go, at the time of the run's refresh, with the keyboard's own repeats while it is held.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend.h"

namespace pk_test {

struct Hold {
  enum class Source { pad, keyboard, stick_x } source;
  unsigned what;    // a pad mask, a RETROK code, or the stick's position (as int16)
  int from;         // the first run it is held in
  int until;        // the first run it is no longer held in
  const char* key;  // the PC key it plays, by its script name
};

struct Play {
  const char* name;
  std::vector<Hold> holds;
  int runs;
  bool bitmasks;  // the front-end answers GET_INPUT_BITMASKS
};

// The plays of the tests: the title alone, a stage played with the pad, and one played with
// the keyboard and the stick (the pad answered button by button).
const std::vector<Play>& plays();
const Play& play_named(const std::string& name);

// Plays run `run` (0 from power-on) of `play`: the keys that go down or up before it, then the run.
void play_run(Frontend& frontend, const Play& play, int run);

// The keyboard script of the same keys for the headless program.
std::string keyboard_script(const Play& play);

// What runs of the core gave: a digest of each picture, and the sound.
struct CoreRuns {
  std::vector<uint64_t> pictures;
  std::vector<int16_t> sound;  // stereo
  friend bool operator==(const CoreRuns&, const CoreRuns&) = default;
};
// Runs [from, until) of the play on a loaded core.
CoreRuns play_runs(Frontend& frontend, const Play& play, int from, int until);

// A digest of a picture (FNV-1a over its pixels), the same in every process.
uint64_t picture_digest(const std::vector<uint32_t>& picture);

}  // namespace pk_test
