// Snapshots in the process that took them: a run that takes a snapshot, plays on and loads it
// back (twice) goes on exactly as the run that never went back, event for event and picture
// for picture, for the demo and for random keyboard scripts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "recorders/key_script.h"
#include "state_runs.h"

namespace vpc {
namespace {

// Takes a snapshot at one refresh and loads it back at a later one, as often as asked.
class PlannedHost final : public Host {
 public:
  PlannedHost(int64_t take_at, int64_t load_at, int loads)
      : take_at_(take_at), load_at_(load_at), loads_left_(loads) {}
  StateRequest state_request(Ticks t) override {
    const int64_t refresh = t / kRefreshTicks;
    if (kept_ && refresh == load_at_ && loads_left_ > 0) {
      --loads_left_;
      return {.load = &*kept_, .rerecord = true};
    }
    if (!kept_ && refresh == take_at_) return {.take = true};
    return {};
  }
  void state_taken(Snapshot snapshot) override { kept_ = std::move(snapshot); }
  void state_loaded(Ticks t) override { loaded_at.push_back(t); }
  std::vector<Ticks> loaded_at;

 private:
  int64_t take_at_, load_at_;
  int loads_left_;
  std::optional<Snapshot> kept_;
};

void check_goes_back_exactly(const std::string& script_text, int64_t step) {
  const std::vector<ScriptedByte> script = parse_key_script(script_text, "script");
  const Ticks until = 25 * 1000 * kTicksPerMs;
  PlannedHost plain_host(-1, -1, 0);
  EventLog plain_log;
  const Outcome plain = play(script, until, plain_host, plain_log);
  const int64_t refreshes = until / kRefreshTicks;
  int went_back = 0;
  for (int64_t take_at = 1; take_at < refreshes; take_at += step) {
    PlannedHost host(take_at, take_at + 37, 2);
    EventLog log;
    const Outcome back = play(script, until, host, log);
    ASSERT_EQ(back.status, plain.status) << "snapshot at refresh " << take_at;
    ASSERT_EQ(back.lines, plain.lines) << "snapshot at refresh " << take_at;
    ASSERT_EQ(back.movie, plain.movie) << "snapshot at refresh " << take_at;
    if (host.loaded_at.empty()) continue;
    ++went_back;
    EXPECT_EQ(host.loaded_at, (std::vector<Ticks>{refresh_time(take_at), refresh_time(take_at)}));
    EXPECT_EQ(log.loads, 2);
    EXPECT_EQ(log.last_rerecords, 2u);
  }
  // The run lasts long enough for most snapshots to be loaded back.
  EXPECT_GT(went_back, refreshes / step / 2);
}

TEST(Snapshots, TheDemoGoesOnExactlyAfterGoingBackFromEveryTenthRefresh) {
  check_goes_back_exactly(demo_script(), 10);
}

TEST(Snapshots, RandomGamesGoOnExactlyAfterGoingBack) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    check_goes_back_exactly(random_script(seed), 173);
  }
}

}  // namespace
}  // namespace vpc
