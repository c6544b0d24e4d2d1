// The progress line of a headless video run: what it says at points of a run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "render_progress.h"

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

}  // namespace
}  // namespace vpc
