// A run of the game in steps: each step switches to the game's stack and comes back when the
// host yields or the game ends; the end is taken as run_program takes it (the stop's status
// and message, no memory, a host's fault), then the machine is shut down.
#include "machine/stepped_run.h"

#include <new>
#include <stdexcept>

#include "game_stack.h"
#include "machine/message.h"
#include "machine_state.h"

namespace vpc {

SteppedRun::SteppedRun(Machine& machine, void (*entry)())
    : machine_(machine), scope_(machine), entry_(entry), stack_(std::make_unique<GameStack>()) {
  machine_.s_->stack = stack_.get();
}

SteppedRun::~SteppedRun() {
  machine_.s_->stack = nullptr;
}

bool SteppedRun::step() {
  if (ended_) return false;
  try {
    const bool going = launched_ ? stack_->resume() : stack_->launch(entry_);
    launched_ = true;
    if (going) return true;
    end(code(ExitStatus::kNormalEnd), "");
  } catch (const MachineStop& stop) {
    end(stop.status, stop.message);
  } catch (const std::bad_alloc&) {
    end(code(ExitStatus::kFault), kOutOfMemoryMessage);
  } catch (const std::exception& fault) {
    // A host or writer that cannot go on (say, a capture file that cannot be written).
    end(code(ExitStatus::kFault), fault.what());
  }
  return false;
}

void SteppedRun::end(int status, const std::string& message) {
  ended_ = true;
  machine_.s_->stack = nullptr;
  if (!message.empty()) messages_.push_back(message);
  status_ = machine_.shutdown(status, &messages_);
}

void SteppedRun::yield_to_host() {
  GameStack* stack = GameStack::active();
  if (stack == nullptr) throw std::logic_error("yield_to_host off the game's stack");
  stack->yield();
}

int run_program(Machine& machine, void (*entry)()) {
  SteppedRun run(machine, entry);
  while (run.step()) {
  }
  for (const std::string& text : run.messages()) print_message(text);
  return run.status();
}

}  // namespace vpc
