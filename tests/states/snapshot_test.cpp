// Snapshots in the process that took them: a run that takes a snapshot, plays on and loads it
// back (twice) goes on exactly as the run that never went back, event for event and picture
// for picture, for the demo and for random keyboard scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "game/program.h"
#include "machine/machine.h"
#include "recorders/key_script.h"

namespace vpc {
namespace {

// Every event as a line; a picture as its refresh's time and a hash of its pixels and colours.
// Going back cuts the log to where it was when the snapshot was taken.
class EventLog final : public MachineObserver {
 public:
  struct Mark final : ObserverMark {
    explicit Mark(size_t n) : lines(n) {}
    size_t lines;
  };
  std::vector<std::string> lines;
  int loads = 0;
  uint32_t last_rerecords = 0;

  void on_mode(Ticks t, uint8_t mode) override { add(t, "mode", mode); }
  void on_palette_upload(Ticks t) override { add(t, "palette", 0); }
  void on_open(Ticks t, const std::string& name) override {
    lines.push_back(std::to_string(t) + " open " + name);
  }
  void on_vector(Ticks t, uint8_t n, bool game) override { add(t, "vector", n * 2 + game); }
  void on_key_queued(Ticks t, uint8_t byte) override { add(t, "queued", byte); }
  void on_irq(Ticks t, uint8_t byte) override { add(t, "irq", byte); }
  void on_wait(Ticks t, uint16_t ms) override { add(t, "wait", ms); }
  void on_key(Ticks t) override { add(t, "key", 0); }
  void on_tone(Ticks t, uint16_t value, uint16_t divisor) override {
    add(t, "tone", value * 65536ll + divisor);
  }
  void on_tone_off(Ticks t) override { add(t, "tone-off", 0); }
  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    add(t, "port", port * 256 + value);
  }
  void on_refresh(Ticks t, const Display& d) override {
    const auto text = [](std::span<const uint8_t> bytes) {
      return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const size_t hash = std::hash<std::string_view>{}(text(d.pixels)) * 31 +
                        std::hash<std::string_view>{}(text(d.dac)) + d.mode;
    add(t, "refresh", static_cast<long long>(hash));
  }
  std::unique_ptr<ObserverMark> on_state_taken(Ticks) override {
    return std::make_unique<Mark>(lines.size());
  }
  void on_state_loaded(Ticks, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t rerecords) override {
    ASSERT_NE(mark, nullptr);
    lines.resize(static_cast<const Mark*>(mark)->lines);
    ++loads;
    last_rerecords = rerecords;
  }

 private:
  void add(Ticks t, const char* what, long long value) {
    lines.push_back(std::to_string(t) + " " + what + " " + std::to_string(value));
  }
};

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

struct Outcome {
  int status;
  std::vector<std::string> lines;
  std::vector<StampedByte> movie;
};

Outcome play(const std::vector<ScriptedByte>& script, Ticks until, Host& host, EventLog& log) {
  Machine machine(std::getenv("PK_DATA_DIR"), &host);
  machine.add_observer(&log);
  machine.set_until(until);
  for (const ScriptedByte& b : script) machine.queue_key(b.stamp, b.byte);
  const int status = run_program(machine, program_entry);
  return {status, log.lines, {machine.movie().begin(), machine.movie().end()}};
}

std::string demo_script() {
  std::ifstream in(std::string(std::getenv("PK_SOURCE_DIR")) + "/demos/demo.keys");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A game of random walking, jumping and attacking, the title's key first.
std::string random_script(unsigned seed) {
  std::mt19937 random(seed);
  const char* keys[] = {"left", "right", "alt", "space"};
  std::string text = "400 down enter\n450 up enter\n";
  bool held[4] = {};
  double t = 1000;
  while (t < 24000) {
    t += std::uniform_int_distribution<int>(5, 700)(random) + 0.5;
    const int k = std::uniform_int_distribution<int>(0, 3)(random);
    text += std::to_string(t) + (held[k] ? " up " : " down ") + keys[k] + "\n";
    held[k] = !held[k];
  }
  return text;
}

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
