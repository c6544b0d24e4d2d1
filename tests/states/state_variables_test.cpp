// Every variable of the game that can change is named for the machine's states: a new one left
// out would come back from a load as it was before it, not as it was in the snapshot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>

#include "state_variables.h"

namespace vpc {
namespace {

// The writable objects the game's library defines, from nm's System V listing.
std::set<std::string> writable_game_objects() {
  const std::string command =
      std::string("nm -f sysv --defined-only '") + std::getenv("PK_GAME_LIBRARY") + "'";
  FILE* listing = ::popen(command.c_str(), "r");
  EXPECT_NE(listing, nullptr);
  std::set<std::string> names;
  if (listing == nullptr) return names;
  // name | value | class | type | size | line | section
  const std::regex row(R"(^(\S+)\s*\|[^|]*\|[^|]*\|\s*OBJECT\s*\|[^|]*\|[^|]*\|\s*(\S+))");
  const std::regex internal(R"(^_ZL\d+(\w+)$)");
  char line[512];
  while (std::fgets(line, sizeof line, listing) != nullptr) {
    std::smatch m;
    const std::string text(line);
    if (!std::regex_search(text, m, row)) continue;
    const std::string section = m[2];
    const bool writable = section.rfind(".bss", 0) == 0 ||
                          (section.rfind(".data", 0) == 0 && section.rfind(".data.rel.ro", 0) != 0);
    if (!writable) continue;
    std::string name = m[1];
    std::smatch plain;
    if (std::regex_match(name, plain, internal)) name = plain[1];
    // The registrations themselves, and what a sanitizer adds beside each global.
    if (name.rfind("kept_in_state_", 0) == 0 || name.rfind("__", 0) == 0) continue;
    names.insert(name);
  }
  ::pclose(listing);
  // The C library's read-ahead of services.h belongs to the machine, which settles it itself.
  names.erase("read_stream");
  return names;
}

TEST(StateVariables, EveryWritableVariableOfTheGameIsKeptInStates) {
  std::set<std::string> kept;
  for (const StateVariable& v : state_variables()) kept.insert(v.name);
  const std::set<std::string> defined = writable_game_objects();
  EXPECT_GE(defined.size(), 10u);
  EXPECT_EQ(kept, defined);
}

}  // namespace
}  // namespace vpc
