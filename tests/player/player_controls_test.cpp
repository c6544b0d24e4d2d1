// The controls every host shares, without SDL: an on-screen pad's buttons merge with the
// keyboard's keys into one press and release per PC key, a button of the page acts as its host
// key does, and the settings changed in play reach the host's saver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "player/player_controls.h"

namespace vpc {
namespace {

constexpr uint16_t kUsageRight = 79;
constexpr PcKey kRight{0x4D, true};
constexpr PcKey kSpace{0x39, false};

class QueuedBytes : public MachineObserver {
 public:
  void on_key_queued(Ticks, uint8_t byte) override { bytes.push_back(byte); }
  std::vector<uint8_t> bytes;
};

class SavedValues : public SettingsSaver {
 public:
  explicit SavedValues(std::vector<SettingValue>& saved) : saved_(saved) {}
  void save(const std::vector<SettingValue>& values) override {
    saved_.insert(saved_.end(), values.begin(), values.end());
  }

 private:
  std::vector<SettingValue>& saved_;
};

struct Fixture {
  Fixture() { machine.add_observer(&queued); }
  Machine machine;
  QueuedBytes queued;
  std::vector<SettingValue> saved;
  PlayerControls controls{PlayerSettings{}, std::make_unique<SavedValues>(saved)};
};

TEST(PlayerControls, APadButtonAndAKeyHoldingOnePcKeyPressAndReleaseItOnce) {
  Fixture f;
  f.controls.touch(kRight, true, f.machine);
  f.controls.key_down(kUsageRight, false, f.machine);
  f.controls.touch(kRight, false, f.machine);
  EXPECT_EQ(f.queued.bytes, (std::vector<uint8_t>{0xE0, 0x4D})) << "still held by the key";
  f.controls.key_up(kUsageRight, f.machine);
  f.controls.touch(kSpace, true, f.machine);
  f.controls.touch(kSpace, false, f.machine);
  EXPECT_EQ(f.queued.bytes, (std::vector<uint8_t>{0xE0, 0x4D, 0xE0, 0xCD, 0x39, 0xB9}));
}

// Going back to a state: what was held then and is not now is released, what is held now and
// was not then is pressed, what both hold is left alone.
TEST(PlayerControls, GoingBackBringsTheHeldKeysInLineWithThoseHeldThen) {
  Fixture f;
  f.controls.touch(kRight, true, f.machine);
  EXPECT_EQ(f.controls.keys_at_machine(), (std::vector<PcKey>{kRight}));
  f.queued.bytes.clear();
  f.controls.went_back({kRight}, f.machine);
  EXPECT_TRUE(f.queued.bytes.empty());
  f.controls.went_back({kSpace}, f.machine);
  EXPECT_EQ(f.queued.bytes, (std::vector<uint8_t>{0xB9, 0xE0, 0x4D}));
  f.queued.bytes.clear();
  f.controls.touch(kRight, false, f.machine);
  f.controls.went_back({kRight, kSpace}, f.machine);
  EXPECT_EQ(f.queued.bytes, (std::vector<uint8_t>{0xE0, 0xCD, 0xE0, 0xCD, 0xB9}));
}

TEST(PlayerControls, ButtonsActAsHostKeysAndTheirChangesAreSaved) {
  Fixture f;
  f.controls.act(HostAction::volume_down, f.machine);
  f.controls.act(HostAction::mute, f.machine);
  EXPECT_EQ(f.controls.output_gain(), 0.0f);
  EXPECT_EQ(f.controls.act(HostAction::fullscreen, f.machine), ScreenRequest::toggle_fullscreen);
  f.controls.act(HostAction::pause, f.machine);
  EXPECT_TRUE(f.controls.paused());
  f.controls.touch(kSpace, true, f.machine);
  EXPECT_TRUE(f.queued.bytes.empty()) << "nothing new reaches the machine in a pause";
  f.controls.act(HostAction::pause, f.machine);
  EXPECT_FALSE(f.controls.paused());
  ASSERT_EQ(f.saved.size(), 3u);
  EXPECT_EQ(f.saved[0].value, "90");
  EXPECT_EQ(f.saved[1].name, "mute");
  EXPECT_EQ(f.saved[2].name, "fullscreen");
}

// F10 steps through the looks, sharp first, each one saved by its settings name, and back.
TEST(PlayerControls, TheLookKeyStepsThroughTheLooksAndSavesEach) {
  constexpr uint16_t kUsageF10 = 67;
  Fixture f;
  EXPECT_EQ(f.controls.settings().look, Look::sharp);
  std::vector<std::string> saved;
  for (const Look expected : {Look::pixel_perfect, Look::crt, Look::sharp}) {
    EXPECT_EQ(f.controls.key_down(kUsageF10, false, f.machine), ScreenRequest::change_look);
    EXPECT_EQ(f.controls.settings().look, expected);
    ASSERT_FALSE(f.saved.empty());
    EXPECT_EQ(f.saved.back().section, "window");
    EXPECT_EQ(f.saved.back().name, "look");
    saved.push_back(f.saved.back().value);
    EXPECT_EQ(look_by_name(saved.back()), expected) << "read back as saved";
  }
  EXPECT_EQ(saved, (std::vector<std::string>{"pixel-perfect", "crt", "sharp"}));
  EXPECT_TRUE(f.queued.bytes.empty()) << "the game never sees the key";
}

// [ and ] step through the speeds, stopping at the slowest and at full speed; the speed is
// asked of the host each time and never saved.
TEST(PlayerControls, TheSpeedKeysStepThroughTheSpeedsUnsaved) {
  constexpr uint16_t kUsageBracketLeft = 47, kUsageBracketRight = 48;
  Fixture f;
  EXPECT_EQ(f.controls.speed(), 100);
  struct Step {
    uint16_t usage;
    int speed;
  };
  for (const Step step :
       {Step{kUsageBracketLeft, 75}, Step{kUsageBracketLeft, 50}, Step{kUsageBracketLeft, 25},
        Step{kUsageBracketLeft, 25}, Step{kUsageBracketRight, 50}, Step{kUsageBracketRight, 75},
        Step{kUsageBracketRight, 100}, Step{kUsageBracketRight, 100}}) {
    EXPECT_EQ(f.controls.key_down(step.usage, false, f.machine), ScreenRequest::change_speed);
    f.controls.key_up(step.usage, f.machine);
    EXPECT_EQ(f.controls.speed(), step.speed);
  }
  EXPECT_TRUE(f.saved.empty());
  EXPECT_TRUE(f.queued.bytes.empty()) << "the game never sees the keys";
}

// The frame advance's key pauses in play; in the pause it asks the host for the next picture,
// and the keys pressed meanwhile still wait for the pause's end.
TEST(PlayerControls, TheFrameAdvanceKeyPausesAndThenStepsInThePause) {
  constexpr uint16_t kUsagePeriod = 55;
  Fixture f;
  EXPECT_EQ(f.controls.key_down(kUsagePeriod, false, f.machine), ScreenRequest::none);
  EXPECT_TRUE(f.controls.paused());
  EXPECT_EQ(f.controls.key_down(kUsagePeriod, false, f.machine), ScreenRequest::frame_advance);
  EXPECT_TRUE(f.controls.paused());
  f.controls.key_down(kUsageRight, false, f.machine);
  EXPECT_EQ(f.controls.key_down(kUsagePeriod, false, f.machine), ScreenRequest::frame_advance);
  EXPECT_TRUE(f.queued.bytes.empty());
}

// The keys of states, slots, the rewind and clips are requests to the host: the rewind's key
// both down and up, the others down; the game sees none of them.
TEST(PlayerControls, TheStateKeysAskTheHost) {
  struct Case {
    uint16_t usage;
    ScreenRequest down;
    ScreenRequest up;
  };
  const Case cases[] = {
      {62, ScreenRequest::quick_save, ScreenRequest::none},
      {66, ScreenRequest::quick_load, ScreenRequest::none},
      {63, ScreenRequest::previous_slot, ScreenRequest::none},
      {64, ScreenRequest::next_slot, ScreenRequest::none},
      {65, ScreenRequest::clip, ScreenRequest::none},
      {42, ScreenRequest::rewind_held, ScreenRequest::rewind_released},
  };
  Fixture f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    EXPECT_EQ(f.controls.key_down(c.usage, false, f.machine), c.down);
    EXPECT_EQ(f.controls.key_up(c.usage, f.machine), c.up);
  }
  // Let go once, the rewind's key asks nothing more of its next release.
  EXPECT_EQ(f.controls.key_up(42, f.machine), ScreenRequest::none);
  EXPECT_TRUE(f.queued.bytes.empty());
}

// The keys' hint, once shown, is saved as shown, and only once.
TEST(PlayerControls, TheKeysHintShownIsSavedOnce) {
  Fixture f;
  EXPECT_TRUE(f.controls.settings().keys_hint);
  f.controls.keys_hint_shown();
  f.controls.keys_hint_shown();
  EXPECT_FALSE(f.controls.settings().keys_hint);
  ASSERT_EQ(f.saved.size(), 1u);
  EXPECT_EQ(f.saved[0].name, "keys_hint");
  EXPECT_EQ(f.saved[0].value, "no");
}

}  // namespace
}  // namespace vpc
