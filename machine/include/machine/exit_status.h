// The process's exit statuses, one list for the whole program: the machine, the hosts and the
// command line end with these, and --help prints the table.
#pragma once
#include <string>

namespace vpc {

enum class ExitStatus : int {
  kNormalEnd = 0,
  kFault = 1,           // a data file missing, unreadable or malformed; the machine cannot go on
  kBadCommandLine = 2,  // a bad option or keyboard script
  kUntilReached = 3,    // --until
  kScriptUsedUp = 4,    // headless: the game waits for a key and the script has none left
  kQuit = 255,          // Esc, or the window closed
};

constexpr int code(ExitStatus status) {
  return static_cast<int>(status);
}

// "exit status:" and one line a status, for --help.
std::string exit_status_table();

}  // namespace vpc
