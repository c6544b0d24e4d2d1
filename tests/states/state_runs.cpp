// The state tests' runs of the game and their scripts.
#include "state_runs.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "game/program.h"

namespace vpc {

// Every key is queued before run_program starts, the movie's first and then the script's. The
// movie returned is the machine's own record, copied out because the machine ends with this call.
Outcome play(const std::vector<ScriptedByte>& script, Ticks until, Host& host, EventLog& log,
             const std::vector<StampedByte>* movie, Ticks moment) {
  Machine machine(std::getenv("PK_DATA_DIR"), &host);
  machine.add_observer(&log);
  machine.set_until(until);
  if (movie != nullptr) {
    machine.replay_until(moment);
    for (const StampedByte& b : *movie) machine.queue_key(b.stamp, b.byte);
  }
  for (const ScriptedByte& b : script) {
    // Bytes before the moment come from the movie, so the script's are dropped or they would be
    // typed twice; one stamped exactly at the moment is taken from the script.
    if (movie == nullptr || b.stamp >= moment) machine.queue_key(b.stamp, b.byte);
  }
  const int status = run_program(machine, program_entry);
  return {status, log.lines, {machine.movie().begin(), machine.movie().end()}};
}

std::vector<std::string> lines_from(const std::vector<std::string>& lines, Ticks t) {
  std::vector<std::string> from;
  for (const std::string& line : lines) {
    // std::stoll stops at the first space, so "1200 wait 5" gives 1200; a line without a leading
    // number would throw.
    if (std::stoll(line) >= t) from.push_back(line);
  }
  return from;
}

std::string demo_script() {
  std::ifstream in(std::string(std::getenv("PK_SOURCE_DIR")) + "/demos/demo.keys");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string random_script(unsigned seed) {
  std::mt19937 random(seed);
  const char* keys[] = {"left", "right", "alt", "space"};
  std::string text = "400 down enter\n450 up enter\n";
  bool held[4] = {};
  double t = 1000;
  while (t < 24000) {
    // Steps run from 5.5 to 700.5 ms, so times fall on halves and on whole milliseconds (1005.5,
    // then 1011).
    t += std::uniform_int_distribution<int>(5, 700)(random) + 0.5;
    const int k = std::uniform_int_distribution<int>(0, 3)(random);
    text += std::to_string(t) + (held[k] ? " up " : " down ") + keys[k] + "\n";
    // Flipping the state makes each key's events alternate between down and up; a key may still be
    // held at the end.
    held[k] = !held[k];
  }
  return text;
}

}  // namespace vpc
