// A headless video run's progress line: drawn on a terminal and wiped at the end, not drawn
// at all where standard error is no terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "machine/hardware.h"
#include "machine/services.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

void a_second_of_pictures() {
  bios_video_interrupt(0x13);
  for (int i = 0; i < 70; ++i) {
    video_memory()[i] = 7;
    wait_ms(15);
  }
}

// What a headless video run with --until 1000 writes on its standard error, made `terminal` or
// a pipe.
std::string said_on(bool terminal, const std::filesystem::path& video) {
  int reader = -1, writer = -1;
  if (terminal) {
    if (::openpty(&reader, &writer, nullptr, nullptr, nullptr) != 0) return "no pty";
  } else {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    reader = ends[0];
    writer = ends[1];
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(reader);
    ::dup2(writer, 2);
    ::_exit(testing::run_command_line({"--headless", "--video", video.string(), "--until", "1000"},
                                      a_second_of_pictures));
  }
  ::close(writer);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  ::close(reader);
  ::waitpid(pid, nullptr, 0);
  return said;
}

TEST(RenderProgress, DrawnOnATerminalAndWipedAtTheEndNothingElsewhere) {
  testing::ScratchFolder folder;
  const std::string on_terminal = said_on(true, folder / "run.gif");
  EXPECT_EQ(on_terminal.rfind("\r[--------------------] 0.0 s of 1.0 s\x1b[K", 0), 0u)
      << on_terminal;
  EXPECT_EQ(on_terminal.substr(on_terminal.size() - 4), "\r\x1b[K");
  EXPECT_EQ(said_on(false, folder / "other.gif"), "");
}

}  // namespace
}  // namespace vpc
