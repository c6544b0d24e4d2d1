// The web host's parts that need no browser: the inbox of the page's inputs, which keys the
// page keeps from the browser, and the Keys panel's entries as the browser keeps them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/key_map.h"
#include "web_inbox.h"
#include "web_key_rules.h"
#include "web_key_settings.h"

namespace vpc {
namespace {

constexpr uint16_t kRight = 79;
constexpr uint16_t kAlt = 226;
constexpr uint16_t kSpace = 44;

TEST(PageInbox, KeepsInputsInOrderDropsRepeatsAndLetsHeldKeysGoWhenTheFocusGoes) {
  using Kind = PageInput::Kind;
  PageInbox inbox;
  inbox.key(kRight, true, false);
  inbox.key(kRight, true, false);   // a repeat the page did not mark: dropped
  inbox.key(kSpace, false, false);  // released without a press (held before the page had focus)
  inbox.key(kAlt, true, false);
  inbox.key(kAlt, false, false);
  inbox.touch(kSpace, true);
  inbox.pad_axis(1, 0, -20000);
  inbox.action(15, true);  // the rewind's button, held and let go
  inbox.action(15, false);
  EXPECT_EQ(inbox.take(), (std::vector<PageInput>{{Kind::key, kRight, 1},
                                                  {Kind::key, kAlt, 1},
                                                  {Kind::key, kAlt, 0},
                                                  {Kind::touch, kSpace, 1},
                                                  {Kind::pad_axis, 0, -20000, 1},
                                                  {Kind::action, 15, 1},
                                                  {Kind::action, 15, 0}}));
  EXPECT_TRUE(inbox.empty());
  inbox.key(kSpace, true, true);
  inbox.focus(false);
  inbox.focus(false);
  inbox.focus(true);
  EXPECT_EQ(inbox.take(), (std::vector<PageInput>{{Kind::key, kSpace, 1, 0, true},
                                                  {Kind::key, kRight, 0},
                                                  {Kind::key, kSpace, 0},
                                                  {Kind::focus, 0, 0},
                                                  {Kind::focus, 0, 0},
                                                  {Kind::focus, 0, 1}}));
}

TEST(PageKeys, TheGamesKeysAndTheHostKeysAreKeptTheRestReachTheBrowser) {
  constexpr uint16_t kTab = 43, kF1 = 58, kF5 = 62, kF6 = 63, kF7 = 64, kF8 = 65, kF9 = 66,
                     kBackspace = 42, kP = 19, kG = 10, kEsc = 41, kEnter = 40, kKeypad4 = 92,
                     kZ = 29, kBracketLeft = 47, kPeriod = 55;
  KeyMap remapped;
  remapped.set(kZ, PcKey{0x38, false});  // Z jumps
  struct Case {
    uint16_t usage;
    bool alt, shortcut, waits, kept;
  };
  const Case cases[] = {
      {kRight, false, false, false, true},
      {kAlt, false, false, false, true},
      {kSpace, false, false, false, true},
      {kG, false, false, false, true},
      {kEsc, false, false, false, true},
      {kKeypad4, false, false, false, true},
      {kP, false, false, false, true},     // pause: the host's
      {kEnter, true, false, false, true},  // Alt+Enter: full screen
      {kTab, false, false, false, false},
      {kF1, false, false, false, false},
      {kF5, false, false, false, true},         // quick save
      {kF9, false, false, false, true},         // quick load
      {kF6, false, false, false, true},         // the slot before
      {kF7, false, false, false, true},         // the next slot
      {kBackspace, false, false, false, true},  // rewind
      {kF8, false, false, false, false},        // the window's clip
      {kEnter, false, false, false, false},
      {kTab, false, false, true, true},            // the title reads any key
      {kRight, false, true, false, false},         // Ctrl+Right: the browser's
      {kZ, false, false, false, true},             // remapped onto a key of play
      {kBracketLeft, false, false, false, false},  // the window's slow motion: not the page's
      {kBracketLeft, false, false, true, true},    // but a key for the title
      {kPeriod, false, false, false, false},       // the window's frame advance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "usage " << c.usage << " waits " << c.waits);
    EXPECT_EQ(page_keeps_key(c.usage, c.alt, c.shortcut, page_host_keys(), remapped, c.waits),
              c.kept);
  }
}

// The panel's entries: each replaces the one of the same target, faults change nothing, the
// stored lines give the same maps at the next visit, and the page's limits hold over any entry.
TEST(PageKeySettings, EntriesReplaceTheirTargetsAndTheStoredLinesGiveTheSameKeys) {
  std::vector<std::string> faults;
  PageKeySettings keys("", faults);
  EXPECT_EQ(keys.keys_of("pause"), "KeyP");  // the page never hears Pause
  struct Step {
    const char* name;
    const char* value;
    std::optional<std::string> fault;
  };
  const Step steps[] = {
      {"KeyZ", "alt", std::nullopt},    // Z jumps
      {"pause", "KeyO", std::nullopt},  // O is the pause's only key
      {"keyz", "space", std::nullopt},  // Z again, in another case: swings instead
      {"KeyX", "jump", "unknown key 'jump'"},
      {"Pause", "KeyL", std::nullopt},     // replaces pause = KeyO
      {"mute", "KeyL", std::nullopt},      // takes L from the pause
      {"speed_up", "KeyQ", std::nullopt},  // taken, but the page has no speed
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.name) + " = " + step.value);
    EXPECT_EQ(keys.set(step.name, step.value), step.fault);
  }
  EXPECT_EQ(keys.text(), "keyz = space\nPause = KeyL\nmute = KeyL\nspeed_up = KeyQ\n");
  const auto rows = {"pause", "mute", "speed_up", "alt", "space", "left"};
  const auto expect_rows = [&](const PageKeySettings& settings) {
    EXPECT_EQ(settings.keys_of("pause"), "");
    EXPECT_EQ(settings.keys_of("mute"), "KeyL");
    EXPECT_EQ(settings.keys_of("speed_up"), "");
    EXPECT_EQ(settings.keys_of("space"), "KeyZ, Space");
    EXPECT_EQ(settings.keys_of("alt").find("KeyZ"), std::string::npos);
    EXPECT_EQ(settings.host_keys().action(29, false), HostAction::none);  // Z is the game's
    ASSERT_NE(settings.keys().pc_key(29), nullptr);
    EXPECT_EQ(*settings.keys().pc_key(29), (PcKey{0x39, false}));
    EXPECT_EQ(settings.host_keys().action(15, false), HostAction::mute);  // L
    EXPECT_EQ(settings.host_keys().action(20, false), HostAction::none);  // Q: no speed
  };
  expect_rows(keys);
  const PageKeySettings again(keys.text(), faults);
  EXPECT_EQ(faults, std::vector<std::string>{});
  expect_rows(again);
  for (const char* row : rows) EXPECT_EQ(again.keys_of(row), keys.keys_of(row)) << row;

  // Stored lines the page cannot take are named and left out; the rest is kept.
  const PageKeySettings damaged("no equals\nKeyQ = jump\n; a comment\nKeyX = space\n", faults);
  EXPECT_EQ(faults, (std::vector<std::string>{"line 1: not a key setting (name = value)",
                                              "KeyQ = jump: unknown key 'jump'"}));
  EXPECT_EQ(damaged.text(), "KeyX = space\n");

  // An entry forgotten: Z is its own key again, and the sword's only Space.
  keys.forget("KeyZ");
  EXPECT_EQ(keys.text(), "Pause = KeyL\nmute = KeyL\nspeed_up = KeyQ\n");
  EXPECT_EQ(keys.keys_of("space"), "Space");
  EXPECT_EQ(keys.keys_of("z"), "KeyZ");

  keys.reset();
  EXPECT_EQ(keys.text(), "");
  EXPECT_EQ(keys.keys_of("pause"), "KeyP");  // the page never hears Pause
  EXPECT_EQ(keys.keys_of("space"), "Space");
}

}  // namespace
}  // namespace vpc
