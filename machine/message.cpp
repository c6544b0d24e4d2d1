// Messages on standard error and the table of exit statuses that --help shows.
#include "machine/message.h"

#include <cstdio>
#include <string>

#include "machine/exit_status.h"

namespace vpc {
void print_message(std::string_view text) {
  std::string line(kMessagePrefix);
  line += text;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string exit_status_table() {
  struct Row {
    ExitStatus status;
    const char* suffix;
    const char* meaning;
  };
  static constexpr Row kRows[] = {
      {ExitStatus::kNormalEnd, "", "normal end"},
      {ExitStatus::kFault, "", "a data file missing, unreadable or malformed, or no window"},
      {ExitStatus::kBadCommandLine, "",
       "bad command line or keyboard script, or an output file cannot be opened"},
      {ExitStatus::kUntilReached, "", "--until reached"},
      {ExitStatus::kScriptUsedUp, "", "headless: keyboard script used up while waiting for a key"},
      {ExitStatus::kWriteFailed, "", "a write to an output file failed"},
      {ExitStatus::kSignalled, "+N", "stopped by signal N (SIGHUP 129, SIGINT 130, SIGTERM 143)"},
      {ExitStatus::kQuit, "", "quit with Esc, or the window closed"},
  };
  std::string table = "Exit status:\n";
  for (const Row& row : kRows) {
    const std::string number = std::to_string(code(row.status)) + row.suffix;
    table += "  " + number + std::string(7 - number.size(), ' ') + row.meaning + "\n";
  }
  return table;
}

}  // namespace vpc
