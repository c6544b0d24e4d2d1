// --record: the header first, then keys the scripts name come out as down/up lines, anything
// else as bytes, and the file reads back as the very header and the very bytes at the very
// stamps that were queued. A state loaded takes the recording back to the timeline then
// played, in a file and in text; a pipe says once that it cannot go back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "game/program.h"
#include "machine/snapshot.h"

#include "recorders/key_recorder.h"
#include "recorders/key_script.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

constexpr Ticks kThird = kTicksPerMs / 3;  // 0.33333 ms, not a whole number of ms

TEST(KeyRecorder, WritesNamedKeysAsEventsOtherBytesAsHexAndReplaysExactly) {
  struct Case {
    std::vector<ScriptedByte> queued;
    const char* lines;  // after the header
  };
  const MovieHeader header{"1.4.0", std::string(64, 'a'), "", 3};
  const Case cases[] = {
      {{{100 * kTicksPerMs, 0x39}, {200 * kTicksPerMs, 0xB9}}, "100 down space\n200 up space\n"},
      {{{kThird, 0xE0}, {kThird, 0x4D}, {kThird, 0xE0}, {kThird, 0xCD}},
       "0.33333 down right\n0.33333 up right\n"},
      {{{10 * kTicksPerMs, 0x4B}, {10 * kTicksPerMs, 0xCB}}, "10 down kpleft\n10 up kpleft\n"},
      // Left Ctrl and right Ctrl have no script name; F11's code is no key of the table.
      {{{5 * kTicksPerMs, 0x1D}, {5 * kTicksPerMs, 0xE0}, {5 * kTicksPerMs, 0x9D}},
       "5 1d\n5 e0 9d\n"},
      {{{5 * kTicksPerMs, 0x57}, {6 * kTicksPerMs, 0xE0}, {6 * kTicksPerMs, 0xE0}},
       "5 57\n6 e0 e0\n"},
      // An E0 whose key byte comes at another time, or never, stays a byte of its own.
      {{{1 * kTicksPerMs, 0xE0}, {2 * kTicksPerMs, 0x4D}, {3 * kTicksPerMs, 0xE0}},
       "1 e0\n2 down kpright\n3 e0\n"},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder folder;
    const std::filesystem::path path = folder / "keys.txt";
    std::string in_text;
    {
      const std::unique_ptr<MachineObserver> to_file = make_key_recorder(path, header);
      const std::unique_ptr<MachineObserver> to_text = make_text_key_recorder(in_text, header);
      for (MachineObserver* recorder : {to_file.get(), to_text.get()}) {
        for (const ScriptedByte& queued : c.queued) {
          recorder->on_key_queued(queued.stamp, queued.byte);
        }
        recorder->on_end(4 * kTicksPerMs);
      }
    }
    const std::string text = testing::read_file(path);
    EXPECT_EQ(in_text, text);
    ASSERT_EQ(text.substr(0, 2), "# ");
    const std::string after_first_line = text.substr(text.find('\n') + 1);
    EXPECT_EQ(after_first_line, movie_header_text(header).lines + c.lines);
    EXPECT_EQ(parse_key_script(text, "keys.txt"), c.queued) << c.lines;
    const std::optional<MovieHeader> read = read_movie_header(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(movie_header_text(*read).lines, movie_header_text(header).lines);
  }
}

StampedByte at(int ms, uint8_t byte) {
  return {ms * kTicksPerMs, byte};
}

// A key pressed and let go, a millisecond apart, every 10 ms from ms on.
std::vector<StampedByte> presses(int count, int ms = 0) {
  std::vector<StampedByte> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(at(ms + 10 * i, 0x1E));
    bytes.push_back(at(ms + 10 * i + 1, 0x9E));
  }
  return bytes;
}

std::vector<StampedByte> joined(std::vector<StampedByte> a, const std::vector<StampedByte>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The text a recording of just these bytes has, with this rerecord count.
std::string recorded(const std::vector<StampedByte>& bytes, MovieHeader header) {
  std::string text;
  const std::unique_ptr<MachineObserver> recorder = make_text_key_recorder(text, header);
  for (const StampedByte& b : bytes) recorder->on_key_queued(b.stamp, b.byte);
  recorder->on_end(0);
  return text;
}

// Whatever was recorded before, after a load the recording is the loaded movie and what came
// after it, as if the run had gone that way from the start, and its count is the run's.
TEST(KeyRecorder, ALoadedStateTakesTheRecordingBackToTheTimelinePlayed) {
  struct Step {
    std::vector<StampedByte> bytes;  // queued, or the movie of a load
    bool load;
  };
  const std::vector<StampedByte> right_down = {at(50, 0xE0), at(50, 0x4D)};
  const std::vector<StampedByte> left_down = {at(50, 0xE0), at(50, 0x4B)};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int start_ms = 0;  // a run from a save of this moment
  };
  const Case cases[] = {
      {"a shorter movie", {{presses(6), false}, {presses(3), true}, {presses(2, 100), false}}},
      {"a movie that differs at once",
       {{presses(6), false}, {presses(2, 5), true}, {presses(1, 100), false}}},
      {"a movie that differs within a line",
       {{joined(presses(2), right_down), false}, {joined(presses(2), left_down), true}}},
      {"a longer movie", {{presses(2), false}, {presses(5), true}, {presses(1, 100), false}}},
      {"the same movie", {{presses(4), false}, {presses(4), true}}},
      {"an empty movie", {{presses(4), false}, {{}, true}, {presses(1, 100), false}}},
      {"an E0 waiting that the movie holds",
       {{joined(presses(2), {at(50, 0xE0)}), false},
        {joined(presses(2), {at(50, 0xE0)}), true},
        {{at(50, 0x4D)}, false}}},
      {"an E0 waiting that the movie lacks",
       {{joined(presses(2), {at(50, 0xE0)}), false}, {presses(2), true}, {{at(60, 0x4D)}, false}}},
      {"a movie ending in an E0",
       {{presses(3), false}, {joined(presses(2), {at(50, 0xE0)}), true}}},
      // Far more than the file's buffer: the cut reaches into what is in the file already.
      {"a cut into the written file", {{presses(600), false}, {presses(40), true}}},
      // The movie holds the save's bytes before its moment, which the run never saw.
      {"a run from a save",
       {{presses(3, 100), false}, {joined(presses(2), presses(2, 100)), true}},
       100},
      {"loads one after another",
       {{presses(5), false},
        {presses(3), true},
        {presses(1, 200), false},
        {joined(presses(3), presses(1, 200)), true},
        {presses(1), true},
        {presses(2, 300), false}}},
  };
  const MovieHeader header{"1.4.0", std::string(64, 'd'), "", 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    std::string in_text;
    std::vector<StampedByte> timeline;
    uint32_t rerecords = 0;
    const Ticks start = c.start_ms * kTicksPerMs;
    {
      const std::unique_ptr<MachineObserver> to_file =
          make_key_recorder(folder / "keys", header, start);
      const std::unique_ptr<MachineObserver> to_text =
          make_text_key_recorder(in_text, header, start);
      for (const Step& step : c.steps) {
        if (step.load) {
          timeline = step.bytes;
          ++rerecords;
        } else {
          timeline.insert(timeline.end(), step.bytes.begin(), step.bytes.end());
        }
        for (MachineObserver* recorder : {to_file.get(), to_text.get()}) {
          if (step.load) {
            recorder->on_state_loaded(timeline.empty() ? 0 : timeline.back().stamp, nullptr,
                                      step.bytes, rerecords);
          } else {
            for (const StampedByte& b : step.bytes) recorder->on_key_queued(b.stamp, b.byte);
          }
        }
      }
      to_file->on_end(0);
      to_text->on_end(0);
    }
    std::erase_if(timeline, [&](const StampedByte& b) { return b.stamp < start; });
    MovieHeader expected_header = header;
    expected_header.rerecords = rerecords;
    const std::string expected = recorded(timeline, expected_header);
    const std::string text = testing::read_file(folder / "keys");
    EXPECT_EQ(text, expected);
    EXPECT_EQ(in_text, expected);
    std::vector<StampedByte> replayed;
    for (const ScriptedByte& b : parse_key_script(text, "keys"))
      replayed.push_back({b.stamp, b.byte});
    EXPECT_EQ(replayed, timeline);
    ASSERT_TRUE(read_movie_header(text).has_value());
    EXPECT_EQ(read_movie_header(text)->rerecords, rerecords);
  }
}

// A pipe's reader has what was written: the recording ends at the load, said once, and the run
// ends as it would have.
TEST(KeyRecorder, InAPipeALoadEndsTheRecordingSaidOnce) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string name = "/dev/fd/" + std::to_string(ends[1]);
  const MovieHeader header{"1.4.0", "", "", 0};
  {
    const std::unique_ptr<MachineObserver> recorder = make_key_recorder(name, header);
    ::close(ends[1]);
    for (const StampedByte& b : joined(presses(2), {at(50, 0xE0)}))
      recorder->on_key_queued(b.stamp, b.byte);
    ::testing::internal::CaptureStderr();
    recorder->on_state_loaded(10 * kTicksPerMs, nullptr, presses(1), 1);
    for (const StampedByte& b : presses(2, 100)) recorder->on_key_queued(b.stamp, b.byte);
    recorder->on_state_loaded(10 * kTicksPerMs, nullptr, presses(1), 2);
    EXPECT_NO_THROW(recorder->on_end(0));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "palette-knight: " + name +
                  ": a recording into a pipe cannot go back to a loaded state; the rest of the run "
                  "is not recorded\n");
  }
  std::string piped;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0)
    piped.append(chunk, static_cast<size_t>(n));
  ::close(ends[0]);
  EXPECT_EQ(piped, recorded(joined(presses(2), {at(50, 0xE0)}), header))
      << "what came before the load, its E0 too, and nothing after";
}

// Queues a key at some refreshes as a window would, takes a state at refresh 40 and goes back
// to it at refresh 80, after which another key is pressed.
class GoingBackHost final : public Host {
 public:
  void refresh(Machine& machine, Ticks t) override {
    const int64_t k = t / kRefreshTicks;
    const auto press = [&](uint8_t make) {
      machine.queue_key(t, make);
      machine.queue_key(t, static_cast<uint8_t>(make | 0x80));
    };
    if (k == 20 || (k == 60 && !loaded_)) press(0x1E);
    if (k == 50 && loaded_) press(0x30);
  }
  StateRequest state_request(Ticks t) override {
    const int64_t k = t / kRefreshTicks;
    if (k == 40 && !kept_) return {.take = true};
    if (k == 80 && kept_ && !loaded_) return {.load = &*kept_, .rerecord = true};
    return {};
  }
  void state_taken(Snapshot snapshot) override { kept_ = std::move(snapshot); }
  void state_loaded(Ticks) override { loaded_ = true; }
  void idle(Machine& machine) override { machine.advance_through_refresh(); }

 private:
  std::optional<Snapshot> kept_;
  bool loaded_ = false;
};

TEST(KeyRecorder, ARunThatGoesBackIsRecordedAsTheTimelinePlayed) {
  testing::ScratchFolder folder;
  const MovieHeader header{"1.4.0", "", "", 0};
  GoingBackHost host;
  Machine machine(std::getenv("PK_DATA_DIR"), &host);
  const std::unique_ptr<MachineObserver> recorder = make_key_recorder(folder / "keys", header);
  machine.add_observer(recorder.get());
  machine.set_until(refresh_time(120));
  EXPECT_EQ(run_program(machine, program_entry), 3);
  const std::vector<StampedByte> movie(machine.movie().begin(), machine.movie().end());
  const Ticks a = refresh_time(20), b = refresh_time(50);
  EXPECT_EQ(movie, (std::vector<StampedByte>{{a, 0x1E}, {a, 0x9E}, {b, 0x30}, {b, 0xB0}}));
  MovieHeader after = header;
  after.rerecords = 1;
  EXPECT_EQ(testing::read_file(folder / "keys"), recorded(movie, after));
}

}  // namespace
}  // namespace vpc
