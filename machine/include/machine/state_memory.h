// The game's variables that live outside its procedures: each is named once where it is
// defined, so that a state of the machine (a quick save, a step back in time) holds it with the
// machine's memory and the game's place in its code.
#pragma once
#include <cstddef>

namespace vpc {

void keep_in_state(const char* name, volatile void* address, size_t bytes);

struct KeptInState {
  KeptInState(const char* name, volatile void* address, size_t bytes) {
    keep_in_state(name, address, bytes);
  }
};

}  // namespace vpc

#define KEEP_IN_STATE(variable) \
  static const vpc::KeptInState kept_in_state_##variable(#variable, &(variable), sizeof(variable))
