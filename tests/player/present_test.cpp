// What the window presents: only a picture that differs from the last one shown (pixels, DAC or
// mode) or that the window lost, only when it is not late, and at most once a display refresh.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "player/present_schedule.h"
#include "player/shown_picture.h"

namespace vpc {
namespace {

using Clock = PresentSchedule::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

struct Screen {
  Display display() const { return Display{mode, pixels, dac}; }
  uint8_t mode = kModeGraphics;
  std::array<uint8_t, kVideoMemoryBytes> pixels{};
  std::array<uint8_t, kDacBytes> dac{};
};

TEST(ShownPicture, TheSamePictureIsNotShownTwiceUnlessTheWindowLostIt) {
  ShownPicture shown;
  Screen screen;
  EXPECT_FALSE(shown.same_as(screen.display())) << "nothing shown yet";
  shown.remember(screen.display());
  EXPECT_TRUE(shown.same_as(screen.display()));

  screen.pixels[kVideoMemoryBytes - 1] = 7;
  EXPECT_FALSE(shown.same_as(screen.display())) << "the last pixel changed";
  shown.remember(screen.display());
  screen.dac[kDacBytes - 1] = 63;
  EXPECT_FALSE(shown.same_as(screen.display())) << "the last colour changed";
  shown.remember(screen.display());
  shown.forget();
  EXPECT_FALSE(shown.same_as(screen.display())) << "exposed, resized or toggled";

  // Text mode shows black whatever its memory holds.
  screen.mode = kModeText;
  shown.remember(screen.display());
  screen.pixels[0] = 1;
  screen.dac[0] = 1;
  EXPECT_TRUE(shown.same_as(screen.display()));
  screen.mode = kModeGraphics;
  EXPECT_FALSE(shown.same_as(screen.display()));
}

TEST(PresentSchedule, ALateRefreshPresentsNothingAndADisplayRefreshTakesOnePicture) {
  const Clock::time_point t0{};
  PresentSchedule at_60_hz(microseconds{16667});
  EXPECT_TRUE(at_60_hz.may_present(t0, t0 + milliseconds(7)));
  EXPECT_FALSE(at_60_hz.may_present(t0, t0 + milliseconds(8))) << "more than half a refresh late";
  at_60_hz.presented(t0 + milliseconds(1));
  // 70 Hz refreshes against a 60 Hz display: one of the next seven finds the display's
  // refresh already taken.
  int presented = 0;
  for (int k = 1; k <= 7; ++k) {
    const Clock::time_point due = t0 + microseconds(14286 * k);
    if (at_60_hz.may_present(due, due)) {
      at_60_hz.presented(due);
      ++presented;
    }
  }
  EXPECT_EQ(presented, 6);

  PresentSchedule unknown_display(Clock::duration{0});
  unknown_display.presented(t0);
  EXPECT_TRUE(unknown_display.may_present(t0, t0)) << "no display rate: no limit of its own";
}

}  // namespace
}  // namespace vpc
