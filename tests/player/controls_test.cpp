// Remapped keys, the gamepad's inputs and the host's own keys: names as a settings file writes
// them, what each sends, and which keys never reach the machine.
#include <gtest/gtest.h>

#include "player/gamepad_map.h"
#include "player/host_keys.h"
#include "player/key_map.h"

namespace vpc {
namespace {

constexpr uint16_t kUsageZ = 29;
constexpr uint16_t kUsageLeft = 80;
constexpr uint16_t kUsageAltLeft = 226;
constexpr uint16_t kUsageF13 = 104;

TEST(KeyMap, NamesAreScriptNamesOrBrowserCodesInAnyCase) {
  struct Case {
    const char* name;
    uint16_t usage;
  };
  for (const Case c : {Case{"alt", 226}, Case{"ALT", 226}, Case{"AltLeft", 226}, Case{"ralt", 230},
                       Case{"left", 80}, Case{"ArrowLeft", 80}, Case{"kpleft", 92},
                       Case{"keyz", 29}, Case{"z", 29}, Case{"Minus", 45}}) {
    SCOPED_TRACE(c.name);
    const KeyEntry* entry = key_by_setting_name(c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->usage, c.usage);
  }
  for (const char* unknown : {"", "jump", "F11", "F12", "Pause"}) {
    EXPECT_EQ(key_by_setting_name(unknown), nullptr) << unknown;
  }
}

TEST(KeyMap, ARemappedKeySendsItsTargetAndOthersTheirOwn) {
  KeyMap map;
  const PcKey alt = key_by_setting_name("alt")->key;
  const PcKey space = key_by_setting_name("space")->key;
  map.set(kUsageZ, alt);
  map.set(kUsageAltLeft, space);  // keys may swap places
  map.set(kUsageZ, space);        // a later line wins
  EXPECT_EQ(*map.pc_key(kUsageZ), space);
  EXPECT_EQ(*map.pc_key(kUsageAltLeft), space);
  EXPECT_EQ(*map.pc_key(kUsageLeft), (PcKey{0x4B, true}));
  EXPECT_TRUE(map.remapped(kUsageZ));
  EXPECT_FALSE(map.remapped(kUsageLeft));
  EXPECT_EQ(map.pc_key(kUsageF13), nullptr);
}

TEST(GamepadMap, DefaultsWalkJumpAttackStartAndBack) {
  const GamepadMap map;
  const auto key = [](const char* name) { return key_by_setting_name(name)->key; };
  EXPECT_EQ(map.key(PadInput::dpad_left), key("left"));
  EXPECT_EQ(map.key(PadInput::dpad_right), key("right"));
  EXPECT_EQ(map.key(PadInput::stick_left), key("left"));
  EXPECT_EQ(map.key(PadInput::stick_right), key("right"));
  EXPECT_EQ(map.key(PadInput::a), key("alt"));
  EXPECT_EQ(map.key(PadInput::b), key("space"));
  EXPECT_EQ(map.key(PadInput::start), key("enter"));
  EXPECT_EQ(map.key(PadInput::back), key("esc"));
  for (PadInput silent : {PadInput::x, PadInput::y, PadInput::guide, PadInput::dpad_up,
                          PadInput::stick_down, PadInput::left_shoulder}) {
    EXPECT_EQ(map.key(silent), std::nullopt) << pad_input_name(silent);
  }
}

TEST(GamepadMap, InputNamesGoBothWays) {
  for (size_t i = 0; i < kPadInputs; ++i) {
    const auto input = static_cast<PadInput>(i);
    EXPECT_EQ(pad_input_by_name(pad_input_name(input)), input);
  }
  EXPECT_EQ(pad_input_by_name("DPLeft"), PadInput::dpad_left);
  EXPECT_EQ(pad_input_by_name("stickright"), PadInput::stick_right);
  EXPECT_EQ(pad_input_by_name("turbo"), std::nullopt);
}

TEST(StickAxis, LeansPastHalfAndComesBackBelowAThird) {
  StickAxis axis;
  struct Step {
    int position;
    std::optional<int> change;
  };
  const Step steps[] = {
      {0, std::nullopt},
      {16000, std::nullopt},
      {16384, 1},
      {32767, std::nullopt},
      {12000, std::nullopt},
      {10922, 0},
      {-10922, std::nullopt},
      {-16384, -1},
      {-11000, std::nullopt},
      {20000, 1},
      {-32768, -1},
      {0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.position);
    EXPECT_EQ(axis.move(step.position), step.change);
  }
}

TEST(HostKeys, TheHostsKeysAndWhatTheyDo) {
  struct Case {
    uint16_t usage;
    bool alt;
    HostAction action;
  };
  const Case cases[] = {
      {72, false, HostAction::pause},
      {19, false, HostAction::pause},
      {45, false, HostAction::volume_down},
      {86, false, HostAction::volume_down},
      {129, false, HostAction::volume_down},
      {46, false, HostAction::volume_up},
      {87, false, HostAction::volume_up},
      {128, false, HostAction::volume_up},
      {16, false, HostAction::mute},
      {127, false, HostAction::mute},
      {68, false, HostAction::fullscreen},
      {40, true, HostAction::fullscreen},
      {88, true, HostAction::fullscreen},
      {40, false, HostAction::none},
      {69, false, HostAction::screenshot},
      {69, true, HostAction::screenshot},
      // The game's own controls are never the host's.
      {41, false, HostAction::none},
      {44, false, HostAction::none},
      {226, false, HostAction::none},
      {10, false, HostAction::none},
      {79, false, HostAction::none},
      {80, true, HostAction::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    EXPECT_EQ(host_action(c.usage, c.alt, false), c.action);
    // Remapped in the settings, the key is the game's.
    EXPECT_EQ(host_action(c.usage, c.alt, true), HostAction::none);
  }
}

}  // namespace
}  // namespace vpc
