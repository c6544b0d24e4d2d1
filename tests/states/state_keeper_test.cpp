// The state keeper on the real game: quick saves and loads, rewinds of any length and slot
// changes in the middle of a run leave, once the observers went back with it, exactly the run
// that never went back (the script's keys are all queued, so going back replays them).
#include "states/state_keeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "state_runs.h"
#include "support/temp_folder.h"

namespace vpc {
namespace {

TEST(StateKeeper, SavesLoadsAndRewindsLeaveTheRunThatNeverWentBack) {
  const pk_test::TempFolder folder("keeper");
  const std::vector<ScriptedByte> script = parse_key_script(demo_script(), "demo");
  const Ticks until = 20 * 1000 * kTicksPerMs;
  Host plain_host;
  EventLog plain_log;
  const Outcome plain = play(script, until, plain_host, plain_log);

  StateKeeper keeper({refresh_time(70 * 60), folder / "saves", "1.0", Digest{}});
  const auto press = [](bool held) { return [held](StateKeeper& k) { k.rewind(held); }; };
  KeeperHost host(&keeper, {
                               {300, [](StateKeeper& k) { k.quick_save(); }},
                               {400, press(true)},
                               {450, press(false)},
                               {500, [](StateKeeper& k) { k.quick_load(); }},
                               {600, [](StateKeeper& k) { k.select_slot(1); }},
                               {601, [](StateKeeper& k) { k.quick_load(); }},
                               {700, press(true)},
                               // Longer than the play since the load: held at the oldest.
                               {1200, press(false)},
                               {1300, [](StateKeeper& k) { k.select_slot(-1); }},
                               {1301, [](StateKeeper& k) { k.quick_load(); }},
                           });
  EventLog log;
  const Outcome back = play(script, until, host, log);
  EXPECT_EQ(back.status, plain.status);
  EXPECT_EQ(back.lines, plain.lines);
  EXPECT_EQ(back.movie, plain.movie);
  // A load each rewind step, and a new take at each slot load and each rewind let go.
  EXPECT_GT(host.loaded.size(), 500u);
  EXPECT_EQ(log.last_rerecords, 4u);
  EXPECT_EQ(host.messages,
            (std::vector<std::string>{"Saved slot 1", "Loaded slot 1", "Slot 2 (empty)",
                                      "Slot 2 is empty", "Slot 1", "Loaded slot 1"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder / "saves" / "slot-1.pks"));
  // Every step but a slot's choice leaves work for the next refresh.
  EXPECT_EQ(host.asked,
            (std::vector<bool>{true, true, true, true, false, true, true, true, false, true}));
}

// The slot's file is a save that loads in a fresh machine to the same moment.
TEST(StateKeeper, ASlotsFileGoesOnAsTheSlotDoes) {
  const pk_test::TempFolder folder("keeper-file");
  const std::vector<ScriptedByte> script = parse_key_script(demo_script(), "demo");
  const Ticks until = 12 * 1000 * kTicksPerMs;
  StateKeeper keeper({0, folder.path(), "1.0", Digest{7}});
  KeeperHost host(&keeper, {{500, [](StateKeeper& k) { k.quick_save(); }}});
  EventLog log;
  const Outcome whole = play(script, until, host, log);
  const SaveFile save = read_save_file(keeper.slot_file(0), "1.0", Digest{7});
  EXPECT_EQ(save.time, refresh_time(500));
  // The same save as the keeper hands it to a host that keeps it elsewhere (the page).
  ASSERT_TRUE(keeper.slot_filled(0));
  EXPECT_FALSE(keeper.slot_filled(1));
  EXPECT_FALSE(keeper.slot_save(1));
  EXPECT_EQ(encode_save_file(*keeper.slot_save(0)), encode_save_file(save));
  Host fresh_host;
  EventLog fresh_log;
  const Outcome loaded = play(script, until, fresh_host, fresh_log, &save.movie, save.time);
  EXPECT_EQ(loaded.lines, lines_from(whole.lines, save.time));
}

}  // namespace
}  // namespace vpc
