// The plays and their keyboard scripts. A run's inputs are queued at its refresh's time, so a
// hold from run k is stamped k refreshes in; the keyboard repeats the key pressed last after
// 500 ms and then every 33 ms, each repeat sent at the first refresh at or after it falls due.
#include "scripted_play.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace pk_test {
namespace {

constexpr int64_t kTicksPerMs = 53760;
constexpr int64_t kRefreshTicks = 768000;
constexpr int64_t kRepeatDelay = 500 * kTicksPerMs;
constexpr int64_t kRepeatPeriod = 33 * kTicksPerMs;

std::string at_ms(int64_t ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.5f", static_cast<double>(ticks) / kTicksPerMs);
  return text;
}

bool held(const Play& play, const std::string& key, int run) {
  return std::any_of(play.holds.begin(), play.holds.end(),
                     [&](const Hold& h) { return key == h.key && h.from <= run && run < h.until; });
}

}  // namespace

const std::vector<Play>& plays() {
  using S = Hold::Source;
  static const std::vector<Play> table = {
      {"title", {}, 300, true},
      // Into stage one, right into the monster (its hits sound), a jump, the sword, back left.
      {"pad",
       {{S::pad, kPadStart, 40, 43, "enter"},
        {S::pad, kPadRight, 130, 330, "right"},
        {S::pad, kPadB, 180, 183, "alt"},
        {S::pad, kPadA, 340, 346, "space"},
        {S::pad, kPadLeft, 360, 420, "left"},
        {S::pad, kPadB, 430, 520, "alt"},
        {S::pad, kPadRight, 530, 760, "right"}},
       800,
       true},
      // The same by the keyboard and the stick, a keyboard key and the stick holding the same
      // PC key at once for a while.
      {"keyboard",
       {{S::keyboard, RETROK_x, 40, 42, "x"},
        {S::stick_x, 32767, 130, 330, "right"},
        {S::keyboard, RETROK_RIGHT, 200, 380, "right"},
        {S::keyboard, RETROK_LALT, 180, 183, "alt"},
        {S::keyboard, RETROK_SPACE, 400, 406, "space"},
        {S::pad, kPadLeft, 420, 470, "left"},
        {S::keyboard, RETROK_LEFT, 450, 520, "left"}},
       600,
       false},
  };
  return table;
}

const Play& play_named(const std::string& name) {
  for (const Play& play : plays()) {
    if (play.name == name) return play;
  }
  throw std::invalid_argument("no play " + name);
}

void play_run(Frontend& frontend, const Play& play, int run) {
  uint32_t buttons = 0;
  int stick_x = 0;
  for (const Hold& h : play.holds) {
    const bool now = h.from <= run && run < h.until;
    if (h.source == Hold::Source::keyboard) {
      if (run == h.from) frontend.key(h.what, true);
      if (run == h.until) frontend.key(h.what, false);
    } else if (now && h.source == Hold::Source::pad) {
      buttons |= h.what;
    } else if (now) {
      stick_x = static_cast<int16_t>(h.what);
    }
  }
  frontend.run(buttons, stick_x, 0);
}

std::string keyboard_script(const Play& play) {
  std::vector<std::string> keys;
  for (const Hold& h : play.holds) {
    if (std::find(keys.begin(), keys.end(), h.key) == keys.end()) keys.push_back(h.key);
  }
  std::string script = "# " + std::string(play.name) + "\n";
  std::string repeating;
  int64_t next_repeat = 0;
  for (int run = 0; run < play.runs; ++run) {
    const int64_t t = run * kRefreshTicks;
    for (const std::string& key : keys) {
      if (run > 0 && held(play, key, run - 1) && !held(play, key, run)) {
        script += at_ms(t) + " up " + key + "\n";
        if (key == repeating) repeating.clear();
      }
    }
    for (const std::string& key : keys) {
      if ((run == 0 || !held(play, key, run - 1)) && held(play, key, run)) {
        script += at_ms(t) + " down " + key + "\n";
        repeating = key;
        next_repeat = t + kRepeatDelay;
      }
    }
    for (; !repeating.empty() && next_repeat <= t; next_repeat += kRepeatPeriod)
      script += at_ms(t) + " down " + repeating + "\n";
  }
  // A key after the end, so that a key wait at the end does not end the run first.
  script += at_ms(int64_t{play.runs + 100} * kRefreshTicks) + " down esc\n";
  return script;
}

uint64_t picture_digest(const std::vector<uint32_t>& picture) {
  uint64_t hash = 14695981039346656037u;
  for (uint32_t pixel : picture) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (pixel >> (8 * i)) & 0xFF;
      hash *= 1099511628211u;
    }
  }
  return hash;
}

CoreRuns play_runs(Frontend& frontend, const Play& play, int from, int until) {
  CoreRuns runs;
  frontend.take_sound();
  for (int run = from; run < until; ++run) {
    play_run(frontend, play, run);
    runs.pictures.push_back(picture_digest(frontend.picture()));
  }
  runs.sound = frontend.take_sound();
  return runs;
}

}  // namespace pk_test
