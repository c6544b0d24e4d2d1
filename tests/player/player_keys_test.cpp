// Keys from several sources merged into one press and one release per PC key, and the pause's
// gate: nothing pressed in a pause reaches the machine, and a key let go in it is released when
// play resumes.
#include <gtest/gtest.h>

#include <vector>

#include "player/player_keys.h"

namespace vpc {
namespace {

const PcKey kRight{0x4D, true};
const PcKey kAlt{0x38, false};
const PcKey kSpace{0x39, false};
const KeySource kKeyboardRight{KeySource::Kind::keyboard, 79};
const KeySource kKeyboardAlt{KeySource::Kind::keyboard, 226};
const KeySource kKeyboardSpace{KeySource::Kind::keyboard, 44};
const KeySource kPadRight{KeySource::Kind::gamepad, 14};
const KeySource kStickRight{KeySource::Kind::gamepad, 16};

using Change = std::optional<KeyChange>;
const Change kNone = std::nullopt;

TEST(PlayerKeys, SourcesOfOneKeyMakeOnePressAndOneRelease) {
  PlayerKeys keys;
  EXPECT_EQ(keys.press(kKeyboardRight, kRight), (KeyChange{kRight, true}));
  EXPECT_EQ(keys.press(kPadRight, kRight), kNone);
  EXPECT_EQ(keys.press(kStickRight, kRight), kNone);
  EXPECT_EQ(keys.press(kKeyboardRight, kRight), kNone);  // the host's own repeat
  EXPECT_EQ(keys.release(kKeyboardRight), kNone);
  EXPECT_EQ(keys.release(kPadRight), kNone);
  EXPECT_EQ(keys.release(kStickRight), (KeyChange{kRight, false}));
  EXPECT_EQ(keys.release(kStickRight), kNone);  // not held any more
  EXPECT_EQ(keys.press(kPadRight, kRight), (KeyChange{kRight, true}));
}

TEST(PlayerKeys, ThePauseHoldsBackPressesAndDefersReleases) {
  PlayerKeys keys;
  ASSERT_TRUE(keys.press(kKeyboardRight, kRight));
  ASSERT_TRUE(keys.press(kKeyboardAlt, kAlt));
  keys.pause();
  EXPECT_TRUE(keys.paused());
  EXPECT_EQ(keys.press(kKeyboardSpace, kSpace), kNone);  // pressed in the pause
  EXPECT_EQ(keys.release(kKeyboardAlt), kNone);          // held before, let go in it
  EXPECT_EQ(keys.release(kKeyboardRight), kNone);
  EXPECT_EQ(keys.resume(), (std::vector<KeyChange>{{kAlt, false}, {kRight, false}}));
  EXPECT_FALSE(keys.paused());
  // Space went down in the pause: its release after it reaches nothing either.
  EXPECT_EQ(keys.release(kKeyboardSpace), kNone);
  EXPECT_EQ(keys.press(kKeyboardSpace, kSpace), (KeyChange{kSpace, true}));
}

TEST(PlayerKeys, AKeyHeldThroughThePauseStaysDown) {
  struct Case {
    const char* what;
    bool let_go_and_press_again;
  };
  for (const Case c : {Case{"held all along", false}, Case{"let go and pressed again", true}}) {
    SCOPED_TRACE(c.what);
    PlayerKeys keys;
    ASSERT_TRUE(keys.press(kKeyboardRight, kRight));
    keys.pause();
    if (c.let_go_and_press_again) {
      EXPECT_EQ(keys.release(kKeyboardRight), kNone);
      EXPECT_EQ(keys.press(kKeyboardRight, kRight), kNone);
    }
    EXPECT_TRUE(keys.resume().empty());
    EXPECT_EQ(keys.release(kKeyboardRight), (KeyChange{kRight, false}));
  }
}

TEST(PlayerKeys, AKeyStillHeldByAnotherSourceIsNotReleasedOnResume) {
  PlayerKeys keys;
  ASSERT_TRUE(keys.press(kKeyboardRight, kRight));
  ASSERT_FALSE(keys.press(kPadRight, kRight));
  keys.pause();
  EXPECT_EQ(keys.release(kKeyboardRight), kNone);
  EXPECT_TRUE(keys.resume().empty());
  EXPECT_EQ(keys.release(kPadRight), (KeyChange{kRight, false}));
}

}  // namespace
}  // namespace vpc
