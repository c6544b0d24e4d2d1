// The list of the game's variables that states hold, filled as the program starts.
#include "machine/state_memory.h"

#include "state_variables.h"

namespace vpc {

std::vector<StateVariable>& state_variables() {
  static std::vector<StateVariable> variables;
  return variables;
}

void keep_in_state(const char* name, volatile void* address, size_t bytes) {
  state_variables().push_back({name, const_cast<void*>(address), bytes});
}

}  // namespace vpc
