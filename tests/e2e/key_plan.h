// Builds a keyboard script frame by frame: an event meant for a frame is stamped 25 ms before
// that frame's steps run, which a run of the script so far shows in its trace (hits make
// frames longer, so the times depend on what came before).
#pragma once
#include <string>

#include "game_run.h"

namespace e2e {

class KeyPlan {
 public:
  // The title's key, typed at 500 ms: on a refresh, so each fade pass fills one refresh.
  explicit KeyPlan(const RunFolder& folder);

  // Adds "<time> <keys>" so that frame number `frame` (from 1, over both stages) is the first
  // to see it. Frames must be given in order.
  void at_frame(int frame, const std::string& keys);
  // Adds a line at a time of its own.
  void at_time(double ms, const std::string& keys);
  // A run of the script so far, to the given emulated time.
  GameRun probe(double until_ms, bool capture = false) const;
  const std::string& script() const { return script_; }

 private:
  const RunFolder& folder_;
  std::string script_;
  double last_ms_ = 0;
};

}  // namespace e2e
