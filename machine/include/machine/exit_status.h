// The process's exit statuses, one list for the whole program: the machine, the hosts and the
// command line end with these, and --help prints the table.
#pragma once
#include <string>

namespace vpc {

enum class ExitStatus : int {
  kNormalEnd = 0,
  kFault = 1,           // a data file missing, unreadable or malformed, or no memory: cannot go on
  kBadCommandLine = 2,  // a bad option or keyboard script, an output file that cannot be opened
  kUntilReached = 3,    // --until
  kScriptUsedUp = 4,    // headless: the game waits for a key and the script has none left
  kWriteFailed = 5,     // a write to an output file (trace, recording, capture, WAV, video) failed
  kSignalled = 128,     // plus the number of the signal that stopped the run (SIGINT: 130)
  kQuit = 255,          // Esc, or the window closed
};

constexpr int code(ExitStatus status) {
  return static_cast<int>(status);
}

// The status of a run stopped by that signal.
constexpr int signal_status(int signal_number) {
  return code(ExitStatus::kSignalled) + signal_number;
}

// "Exit status:" and one line a status, for --help.
std::string exit_status_table();

}  // namespace vpc
