// Runs of the real game in this process for the state tests: an observer that logs every
// event (and goes back with the machine), a run of a script to an end, and the scripts.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/machine.h"
#include "recorders/key_script.h"
#include "states/state_keeper.h"

#include <gtest/gtest.h>

namespace vpc {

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

// Carries out a state keeper's requests as a window would, with the keys' requests planned by
// the host's refresh count (which goes on while emulated time goes back). Without a keeper it
// is the plain host.
class KeeperHost final : public Host {
 public:
  KeeperHost(StateKeeper* keeper, std::map<int, std::function<void(StateKeeper&)>> plan)
      : keeper_(keeper), plan_(std::move(plan)) {}
  void refresh(Machine&, Ticks) override {
    if (keeper_ == nullptr) return;
    const auto step = plan_.find(++refreshes_);
    if (step != plan_.end()) {
      step->second(*keeper_);
      asked.push_back(keeper_->asked());
    }
    const std::string said = keeper_->take_message();
    if (!said.empty()) messages.push_back(said);
  }
  StateRequest state_request(Ticks t) override {
    return keeper_ ? keeper_->state_request(t) : StateRequest{};
  }
  void state_taken(Snapshot s) override { keeper_->state_taken(std::move(s)); }
  void state_loaded(Ticks t) override {
    keeper_->state_loaded(t);
    loaded.push_back(t);
  }
  std::vector<std::string> messages;
  std::vector<Ticks> loaded;
  std::vector<bool> asked;  // after each step of the plan: a request waits for a refresh

 private:
  StateKeeper* keeper_;
  std::map<int, std::function<void(StateKeeper&)>> plan_;
  int refreshes_ = 0;
};

struct Outcome {
  int status;
  std::vector<std::string> lines;
  std::vector<StampedByte> movie;
};

// The game on the script until `until` (then status 3); a save's movie, when given, is
// replayed up to its moment first.
Outcome play(const std::vector<ScriptedByte>& script, Ticks until, Host& host, EventLog& log,
             const std::vector<StampedByte>* movie = nullptr, Ticks moment = 0);
// The log's lines from emulated time t on.
std::vector<std::string> lines_from(const std::vector<std::string>& lines, Ticks t);

std::string demo_script();
// A game of random walking, jumping and attacking, the title's key first.
std::string random_script(unsigned seed);

}  // namespace vpc
