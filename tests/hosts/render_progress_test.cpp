// The progress line of a headless video run: what it says at points of a run, and that it is
// drawn on a terminal and wiped at the end, and not drawn at all where there is no terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "machine/hardware.h"
#include "machine/services.h"
#include "render_progress.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

Ticks seconds(double s) {
  return static_cast<Ticks>(s * kTicksPerSecond);
}

TEST(RenderProgress, LineShowsTimeSpeedBarAndTimeLeft) {
  const struct {
    double emulated, real;
    std::optional<Ticks> until;
    const char* line;
  } cases[] = {
      {0.0, 0.0, seconds(17.5), "[--------------------] 0.0 s of 17.5 s"},
      {8.75, 0.05, seconds(17.5), "[##########----------] 8.8 s of 17.5 s"},  // too soon to say
      {8.75, 0.25, seconds(17.5), "[##########----------] 8.8 s of 17.5 s  35x  0:01 left"},
      {17.5, 0.5, seconds(17.5), "[####################] 17.5 s of 17.5 s  35x  0:00 left"},
      {600.0, 2.0, seconds(3600), "[###-----------------] 600.0 s of 3600.0 s  300x  0:10 left"},
      {30.0, 1.0, std::nullopt, "30.0 s  30x"},
      {0.5, 0.01, std::nullopt, "0.5 s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(progress_line(seconds(c.emulated), c.until, c.real), c.line);
  }
}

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
