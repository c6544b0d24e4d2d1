// Stamping keyboard events by frame, from the trace of a run of the script so far.
#include "key_plan.h"

#include <fmt/format.h>

#include <stdexcept>

namespace e2e {

KeyPlan::KeyPlan(const RunFolder& folder) : folder_(folder) {
  at_time(500, "down enter");
  at_time(550, "up enter");
}

void KeyPlan::at_time(double ms, const std::string& keys) {
  if (ms < last_ms_) throw std::logic_error("key events must come in time order");
  last_ms_ = ms;
  script_ += fmt::format("{:.3f} {}\n", ms, keys);
}

void KeyPlan::at_frame(int frame, const std::string& keys) {
  const GameRun run = probe(4000 + 100.0 * frame);
  if (static_cast<int>(run.frames.size()) < frame)
    throw std::logic_error(fmt::format("the run has no frame {}", frame));
  at_time(run.frames[frame - 1].start - 25, keys);
}

GameRun KeyPlan::probe(double until_ms, bool capture) const {
  return run_game(folder_, script_, RunOptions{until_ms, capture});
}

}  // namespace e2e
