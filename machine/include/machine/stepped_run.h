// The game's run a step at a time, for a host that must hand control back between pictures
// (a libretro core's retro_run): the game runs on its own stack, and the host's
// state_request, called at the start of every refresh, may call yield_to_host to return from
// step. run_program is the same run taken in one step.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace vpc {

class GameStack;

class SteppedRun {
 public:
  // The machine stays current (MachineScope) for the run's lifetime.
  SteppedRun(Machine& machine, void (*entry)());
  ~SteppedRun();
  SteppedRun(const SteppedRun&) = delete;
  SteppedRun& operator=(const SteppedRun&) = delete;

  // Runs on until the host yields (true) or the program has ended and the machine is shut
  // down (false: status and messages are then final).
  bool step();
  int status() const { return status_; }
  // What the run said at its end (its stop's message, the writers' failures), not yet printed.
  const std::vector<std::string>& messages() const { return messages_; }
  // On the game's stack, from the host: step returns, and the game goes on at the next step.
  static void yield_to_host();

 private:
  void end(int status, const std::string& message);

  Machine& machine_;
  MachineScope scope_;
  void (*entry_)();
  std::unique_ptr<GameStack> stack_;
  bool launched_ = false;
  bool ended_ = false;
  int status_ = 0;
  std::vector<std::string> messages_;
};

}  // namespace vpc
