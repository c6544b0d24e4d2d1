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
    const char* meaning;
  };
  static constexpr Row kRows[] = {
      {ExitStatus::kNormalEnd, "normal end"},
      {ExitStatus::kFault, "a data file missing, unreadable or malformed, or no window"},
      {ExitStatus::kBadCommandLine, "bad command line or keyboard script"},
      {ExitStatus::kUntilReached, "--until reached"},
      {ExitStatus::kScriptUsedUp, "headless: keyboard script used up while waiting for a key"},
      {ExitStatus::kQuit, "quit with Esc, or the window closed"},
  };
  std::string table = "Exit status:\n";
  for (const Row& row : kRows) {
    const std::string number = std::to_string(code(row.status));
    table += "  " + number + std::string(5 - number.size(), ' ') + row.meaning + "\n";
  }
  return table;
}

}  // namespace vpc
