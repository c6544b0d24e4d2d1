// The game's variables named with KEEP_IN_STATE, for the machine's states and their tests.
#pragma once
#include <cstddef>
#include <vector>

namespace vpc {

struct StateVariable {
  const char* name;
  void* address;
  size_t bytes;
};

std::vector<StateVariable>& state_variables();

}  // namespace vpc
