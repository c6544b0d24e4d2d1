// The emulated keyboard auto-repeat: 500 ms delay, then one repeat every 33 ms, for the newest
// held key only, until it is released.
#include <gtest/gtest.h>

#include <vector>

#include "keys/typematic.h"

namespace vpc {
namespace {

constexpr PcKey kLeft{0x4B, true};
constexpr PcKey kAlt{0x38, false};
constexpr Ticks kPressed = 1234 * kTicksPerMs;

Ticks ms(double value) {
  return static_cast<Ticks>(value * kTicksPerMs);
}

// The times at which repeats are taken when the host asks at every 70 Hz refresh up to `end`.
std::vector<Ticks> repeats_at_refreshes(TypematicRepeat& typematic, Ticks from, Ticks end) {
  std::vector<Ticks> taken;
  for (Ticks t = from; t <= end; t += kRefreshTicks) {
    while (typematic.take_due(t)) taken.push_back(t);
  }
  return taken;
}

TEST(Typematic, FirstRepeatComesAfterTheDelayThenAtTheRate) {
  TypematicRepeat typematic;
  typematic.press(kLeft, kPressed);
  EXPECT_FALSE(typematic.take_due(kPressed));
  EXPECT_FALSE(typematic.take_due(kPressed + ms(500) - 1));
  EXPECT_EQ(typematic.take_due(kPressed + ms(500)), kLeft);
  EXPECT_FALSE(typematic.take_due(kPressed + ms(500))) << "one repeat per due time";
  EXPECT_FALSE(typematic.take_due(kPressed + ms(533) - 1));
  EXPECT_EQ(typematic.take_due(kPressed + ms(533)), kLeft);
  EXPECT_EQ(typematic.take_due(kPressed + ms(566)), kLeft);
}

TEST(Typematic, AskingOncePerRefreshKeepsTheExactRate) {
  TypematicRepeat typematic;
  typematic.press(kLeft, 0);
  // Due at 500, 533, ..., 995 ms: sixteen repeats in the first second.
  const std::vector<Ticks> taken = repeats_at_refreshes(typematic, 0, ms(1000));
  ASSERT_EQ(taken.size(), 16u);
  EXPECT_EQ(taken.front(), refresh_time(35));  // 500 ms is exactly refresh 35
  EXPECT_EQ(taken.back(), refresh_time(70));   // 995 ms is taken at the 1000 ms refresh
}

TEST(Typematic, ReleaseStopsTheRepeatAndAPressStartsTheDelayAgain) {
  TypematicRepeat typematic;
  typematic.press(kLeft, 0);
  EXPECT_EQ(typematic.take_due(ms(500)), kLeft);
  typematic.release(kLeft);
  EXPECT_FALSE(typematic.take_due(ms(2000)));
  typematic.press(kLeft, ms(3000));
  EXPECT_FALSE(typematic.take_due(ms(3499)));
  EXPECT_EQ(typematic.take_due(ms(3500)), kLeft);
}

TEST(Typematic, TheNewestKeyWinsAndAnOlderHeldKeyDoesNotResume) {
  TypematicRepeat typematic;
  typematic.press(kLeft, 0);
  typematic.press(kAlt, ms(300));
  EXPECT_FALSE(typematic.take_due(ms(700))) << "the delay restarts with the newer key";
  EXPECT_EQ(typematic.take_due(ms(800)), kAlt);
  typematic.release(kLeft);
  EXPECT_EQ(typematic.take_due(ms(833)), kAlt) << "releasing an older key changes nothing";
  typematic.release(kAlt);
  EXPECT_FALSE(typematic.take_due(ms(5000))) << "Left is still held but no longer repeats";
}

TEST(Typematic, ExtendedAndPlainKeysWithTheSameCodeAreDifferentKeys) {
  TypematicRepeat typematic;
  typematic.press(kLeft, 0);
  typematic.release(PcKey{0x4B, false});  // keypad 4 up
  EXPECT_EQ(typematic.take_due(ms(500)), kLeft);
}

}  // namespace
}  // namespace vpc
