// Remapped keys, the gamepad's inputs and the host's own keys: names as a settings file writes
// them, what each sends, and which keys never reach the machine.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "player/gamepad_map.h"
#include "player/host_keys.h"
#include "player/key_map.h"

namespace vpc {
namespace {

// Settings names, keyboard usages and gamepad inputs are resolved to PC keys or host actions by
// plain lookups, with no machine running. A usage number identifies a physical key throughout: a
// name leads to a usage, and KeyMap leads from the usage to the PC key it sends. Gamepad inputs
// reach PC keys through their own map. The host's bindings are consulted together with the KeyMap,
// because a key remapped in the settings stops acting for the host. Unknown names and unbound
// inputs come back as null, an empty optional or the action none.
constexpr uint16_t kUsageZ = 29;
constexpr uint16_t kUsageLeft = 80;
constexpr uint16_t kUsageAltLeft = 226;
constexpr uint16_t kUsageF13 = 104;

TEST(KeyMap, NamesAreScriptNamesOrBrowserCodesInAnyCase) {
  struct Case {
    const char* name;
    uint16_t usage;
  };
  // A script name and a browser code may lead to one key, as "alt" and "AltLeft" do. Keys that
  // look alike stay apart: "left" is 80 but "kpleft" is 92, and "alt" is 226 but "ralt" is 230.
  for (const Case c : {Case{"alt", 226}, Case{"ALT", 226}, Case{"AltLeft", 226}, Case{"ralt", 230},
                       Case{"left", 80}, Case{"ArrowLeft", 80}, Case{"kpleft", 92},
                       Case{"keyz", 29}, Case{"z", 29}, Case{"Minus", 45}}) {
    SCOPED_TRACE(c.name);
    const KeyEntry* entry = key_by_setting_name(c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->usage, c.usage);
  }
  // F11, F12 and Pause are refused here although host_key_by_name accepts them: they can be bound
  // to host actions but not named as PC keys.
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
  // This replaces the alt set for Z above. Z and left Alt now both send space, so two keys may
  // share one target.
  map.set(kUsageZ, space);        // a later line wins
  EXPECT_EQ(*map.pc_key(kUsageZ), space);
  EXPECT_EQ(*map.pc_key(kUsageAltLeft), space);
  // A key without a remap falls back to its own PC key. The true marks an extended key, one whose
  // bytes are sent after an 0xE0 prefix.
  EXPECT_EQ(*map.pc_key(kUsageLeft), (PcKey{0x4B, true}));
  EXPECT_TRUE(map.remapped(kUsageZ));
  EXPECT_FALSE(map.remapped(kUsageLeft));
  // F13 has neither a remap nor a PC key of its own, so the result is null and callers must check
  // before dereferencing.
  EXPECT_EQ(map.pc_key(kUsageF13), nullptr);
}

TEST(GamepadMap, DefaultsWalkJumpAttackStartAndBack) {
  const GamepadMap map;
  // The lookup result is dereferenced unchecked, so this helper suits only names known to exist.
  const auto key = [](const char* name) { return key_by_setting_name(name)->key; };
  EXPECT_EQ(map.key(PadInput::dpad_left), key("left"));
  EXPECT_EQ(map.key(PadInput::dpad_right), key("right"));
  EXPECT_EQ(map.key(PadInput::stick_left), key("left"));
  EXPECT_EQ(map.key(PadInput::stick_right), key("right"));
  EXPECT_EQ(map.key(PadInput::a), key("alt"));
  EXPECT_EQ(map.key(PadInput::b), key("space"));
  EXPECT_EQ(map.key(PadInput::start), key("enter"));
  EXPECT_EQ(map.key(PadInput::back), key("esc"));
  // An input with no default gives an empty optional, so it cannot be mistaken for a real key.
  for (PadInput silent : {PadInput::x, PadInput::y, PadInput::guide, PadInput::dpad_up,
                          PadInput::stick_down, PadInput::left_shoulder}) {
    EXPECT_EQ(map.key(silent), std::nullopt) << pad_input_name(silent);
  }
}

TEST(GamepadMap, InputNamesGoBothWays) {
  // The cast relies on the inputs being numbered from 0 without gaps up to kPadInputs.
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
  // The steps run on one axis, so each result depends on the lean left by the steps before. An
  // empty change means nothing to do, while 0 means the stick came back to the centre. 16384 is
  // half of 32768 and starts a lean; 12000 keeps it, and 10922, about a third, ends it. The gap
  // between the two limits stops a stick resting near one of them from chattering. From -11000,
  // still leaning left, 20000 gives 1 with no 0 between, so a caller must release the old side
  // itself.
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
  // Alt matters only for some keys: Enter (40) acts only with it, while F12 (69) takes a
  // screenshot with or without it.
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
      {262, false, HostAction::mute},
      {67, false, HostAction::next_look},
      {68, false, HostAction::fullscreen},
      {40, true, HostAction::fullscreen},
      {88, true, HostAction::fullscreen},
      {40, false, HostAction::none},
      {69, false, HostAction::screenshot},
      {69, true, HostAction::screenshot},
      {47, false, HostAction::speed_down},
      {48, false, HostAction::speed_up},
      {55, false, HostAction::frame_advance},
      {62, false, HostAction::quick_save},
      {66, false, HostAction::quick_load},
      {63, false, HostAction::previous_slot},
      {64, false, HostAction::next_slot},
      {65, false, HostAction::clip},
      {42, false, HostAction::rewind},
      // The game's own controls are never the host's.
      {41, false, HostAction::none},
      {44, false, HostAction::none},
      {226, false, HostAction::none},
      {10, false, HostAction::none},
      {79, false, HostAction::none},
      {80, true, HostAction::none},
  };
  const HostKeys defaults;
  KeyMap remapped;
  // The target is the same for all of them because only the presence of a remap counts. This
  // includes the keys whose action is none, which must stay none.
  for (const Case& c : cases) remapped.set(c.usage, PcKey{0x39, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usage);
    EXPECT_EQ(host_action(defaults, KeyMap{}, c.usage, c.alt), c.action);
    // Remapped in the settings, the key is the game's.
    EXPECT_EQ(host_action(defaults, remapped, c.usage, c.alt), HostAction::none);
  }
}

TEST(HostKeys, AnActionGetsOtherKeysOrNoneAndAKeyHasOneAction) {
  constexpr uint16_t kF4 = 61, kP = 19, kPause = 72, kM = 16, kMute = 127, kF = 9, kEnter = 40,
                     kF12 = 69;
  HostKeys keys;
  // A HostKey without the second value matches whether or not Alt is held, so F4 pauses both ways.
  // With true, as for F below, it needs Alt.
  keys.bind(HostAction::pause, std::vector<HostKey>{{kF4}});
  keys.bind(HostAction::volume_up, std::vector<HostKey>{{kM}});  // taken from mute
  keys.bind(HostAction::fullscreen, std::vector<HostKey>{{kF, true}});
  // An empty list unbinds the action, which leaves F12 doing nothing.
  keys.bind(HostAction::screenshot, {});
  struct Case {
    uint16_t usage;
    bool alt;
    HostAction action;
  };
  for (const Case c : {Case{kF4, false, HostAction::pause}, Case{kF4, true, HostAction::pause},
                       Case{kP, false, HostAction::none}, Case{kPause, false, HostAction::none},
                       Case{kM, false, HostAction::volume_up}, Case{kMute, false, HostAction::mute},
                       Case{kF, true, HostAction::fullscreen}, Case{kF, false, HostAction::none},
                       Case{kEnter, true, HostAction::none}, Case{kF12, false, HostAction::none}}) {
    SCOPED_TRACE(c.usage);
    EXPECT_EQ(keys.action(c.usage, c.alt), c.action);
  }
  // The action's own keys are replaced, not added to.
  EXPECT_EQ(keys.keys(HostAction::volume_up), std::vector<HostKey>{{kM}});
  // Taking M away leaves the other two mute keys bound, in their old order.
  EXPECT_EQ(keys.keys(HostAction::mute), (std::vector<HostKey>{{kMute}, {262}}));
}

TEST(HostKeys, NamesOfActionsAndKeysAsTheSettingsWriteThem) {
  // The list is written by hand, so a new action is covered only once it is added here. The action
  // none is left out because its name is not accepted, as checked below.
  for (const auto action :
       {HostAction::pause, HostAction::volume_down, HostAction::volume_up, HostAction::mute,
        HostAction::fullscreen, HostAction::screenshot, HostAction::next_look,
        HostAction::speed_down, HostAction::speed_up, HostAction::frame_advance,
        HostAction::quick_save, HostAction::quick_load, HostAction::next_slot,
        HostAction::previous_slot, HostAction::rewind, HostAction::clip}) {
    EXPECT_EQ(host_action_by_name(host_action_name(action)), action) << host_action_name(action);
  }
  EXPECT_EQ(host_action_by_name("Volume_Up"), HostAction::volume_up);
  EXPECT_EQ(host_action_by_name("jump"), std::nullopt);
  EXPECT_EQ(host_action_by_name("none"), std::nullopt);
  struct Case {
    const char* name;
    std::optional<HostKey> key;
  };
  // "alt" alone is the left Alt key, 226, whereas "alt+" is a prefix that needs a key after it.
  // The prefix sets the second value: "ALT+f4" gives 61 with true. If the part after it is
  // unknown, the whole name fails; it does not fall back to Alt.
  const Case cases[] = {
      {"f11", HostKey{68}},
      {"F12", HostKey{69}},
      {"pause", HostKey{72}},
      {"p", HostKey{19}},
      {"KeyP", HostKey{19}},
      {"Alt+Enter", HostKey{40, true}},
      {"ALT+f4", HostKey{61, true}},
      {"alt", HostKey{226}},
      {"AudioVolumeUp", HostKey{128}},
      {"alt+", std::nullopt},
      {"jump", std::nullopt},
      {"", std::nullopt},
      {"Alt+jump", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(host_key_by_name(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace vpc
