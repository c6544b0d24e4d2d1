// The controls every host shares, without SDL: an on-screen pad's buttons merge with the
// keyboard's keys into one press and release per PC key, a button of the page acts as its host
// key does, and the settings changed in play reach the host's saver.
#include <gtest/gtest.h>

#include <memory>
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

}  // namespace
}  // namespace vpc
