// The core's states as front-ends use them: saved at a run and loaded again, the same inputs
// give the same pictures and sound (in this session at once, and replayed from power-on when
// the state is of another session); a save and a load at every run, as run-ahead does, change
// nothing; a state of a timeline given up comes back whole; a fresh process goes on from a
// state exactly; and bytes that are no state are refused without touching the game.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "core_runs.h"
#include "support/child_process.h"
#include "window/xvfb_session.h"

namespace pk_test {
namespace {

constexpr size_t kStateBytes = size_t{1} << 20;
// Where the parts of a state's header sit (hosts/libretro/core_state.h).
constexpr size_t kVersionAt = 12;
constexpr size_t kDigestAt = 28;
constexpr size_t kLengthsAt = 68;
constexpr size_t kPartsAt = 84;

// The movie of a state (every keyboard byte the machine had, with its time), from its header's
// lengths: renderer, input, movie.
std::vector<uint8_t> movie_of(const std::vector<uint8_t>& state) {
  uint32_t lengths[3];
  std::memcpy(lengths, state.data() + kLengthsAt, sizeof lengths);
  const size_t at = kPartsAt + lengths[0] + lengths[1];
  return {state.begin() + static_cast<ptrdiff_t>(at),
          state.begin() + static_cast<ptrdiff_t>(at + lengths[2])};
}

// How much of a state is its header and parts: the rest is zeros.
size_t used_bytes(const std::vector<uint8_t>& state) {
  uint32_t lengths[3];
  std::memcpy(lengths, state.data() + kLengthsAt, sizeof lengths);
  return kPartsAt + lengths[0] + lengths[1] + lengths[2];
}

// A digest of a run's samples (FNV-1a), kept for each run of a long play.
uint64_t digest_of(const std::vector<int16_t>& samples) {
  uint64_t h = 1469598103934665603u;
  for (int16_t s : samples) h = (h ^ static_cast<uint16_t>(s)) * 1099511628211u;
  return h;
}

struct StateCase {
  const char* name;
  int at;              // the run before which the state is saved
  bool other_session;  // the core is reset first: the state is replayed from power-on
};

void PrintTo(const StateCase& c, std::ostream* os) {
  *os << c.name;
}

class SavedAndLoaded : public testing::TestWithParam<StateCase> {};

TEST_P(SavedAndLoaded, TheSameInputsGiveTheSameRunAgain) {
  const StateCase c = GetParam();
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  play_runs(*core, play, 0, c.at);
  EXPECT_EQ(core->state_size(), kStateBytes);
  std::vector<uint8_t> state = core->save_state();
  ASSERT_EQ(state.size(), kStateBytes);
  const CoreRuns first = play_runs(*core, play, c.at, c.at + 150);
  const std::vector<uint8_t> first_end = core->save_state();
  if (c.other_session) core->reset();
  ASSERT_TRUE(core->load_state(state)) << testing::PrintToString(core->log());
  const CoreRuns again = play_runs(*core, play, c.at, c.at + 150);
  EXPECT_EQ(first.pictures, again.pictures);
  EXPECT_TRUE(first.sound == again.sound);
  // And the state at the end is the same to the byte: the same keyboard bytes at the same
  // times, the same sound and keys held.
  EXPECT_TRUE(core->save_state() == first_end);
  EXPECT_GT(movie_of(first_end).size(), movie_of(state).size()) << "keys were played after it";
  EXPECT_EQ(core->state_size(), kStateBytes) << "one size for the whole session";
}

// At the title's key wait; with the right key held and repeating; while a hit's effect plays.
INSTANTIATE_TEST_SUITE_P(
    Points, SavedAndLoaded,
    testing::Values(StateCase{"Title", 20, false}, StateCase{"Walking", 200, false},
                    StateCase{"Hit", 300, false}, StateCase{"TitleReplayed", 20, true},
                    StateCase{"WalkingReplayed", 200, true}, StateCase{"HitReplayed", 300, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Run-ahead: before every run a save, the run, a load of it and the run again.
TEST(States, ASaveAndALoadAtEveryRunChangeNothing) {
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  CoreRuns expected;
  {
    const auto plain = loaded_core(folder.path());
    expected = play_runs(*plain, play, 0, 400);
  }
  const auto core = loaded_core(folder.path());
  CoreRuns ahead;
  core->take_sound();
  for (int run = 0; run < 400; ++run) {
    const std::vector<uint8_t> state = core->save_state();
    ASSERT_EQ(state.size(), kStateBytes) << run;
    play_run(*core, play, run);
    core->take_sound();
    ASSERT_TRUE(core->load_state(state)) << run;
    play_run(*core, play, run);
    ahead.pictures.push_back(picture_digest(core->picture()));
    const std::vector<int16_t> sound = core->take_sound();
    ahead.sound.insert(ahead.sound.end(), sound.begin(), sound.end());
  }
  EXPECT_EQ(ahead.pictures, expected.pictures);
  EXPECT_TRUE(ahead.sound == expected.sound);
}

// A state saved on a timeline that a load then left comes back with that timeline's keys.
TEST(States, AStateOfATimelineGivenUpComesBackWhole) {
  const Play& pad = play_named("pad");
  const Play& idle = play_named("title");  // no key at all
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  play_runs(*core, pad, 0, 150);
  const std::vector<uint8_t> early = core->save_state();
  const CoreRuns walked = play_runs(*core, pad, 150, 250);
  const std::vector<uint8_t> later = core->save_state();
  const CoreRuns expected = play_runs(*core, pad, 250, 350);
  ASSERT_TRUE(core->load_state(early));
  EXPECT_NE(play_runs(*core, idle, 150, 250).pictures, walked.pictures) << "another timeline";
  ASSERT_TRUE(core->load_state(later));
  EXPECT_EQ(play_runs(*core, pad, 250, 350), expected);
}

// Another process: the tests' front-end as a program (tests/libretro/program) loads the core
// afresh, loads the state and plays on; its pictures and sound are this process's.
TEST(States, AFreshProcessGoesOnFromAStateExactly) {
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  play_runs(*core, play, 0, 300);
  const std::vector<uint8_t> state = core->save_state();
  ASSERT_EQ(state.size(), kStateBytes);
  const std::filesystem::path state_file = folder.path() / "state.bin";
  std::ofstream(state_file, std::ios::binary)
      .write(reinterpret_cast<const char*>(state.data()),
             static_cast<std::streamsize>(state.size()));
  const CoreRuns expected = play_runs(*core, play, 300, 500);

  const std::filesystem::path out = folder.path() / "fresh.txt";
  Child child({test_env("PK_LIBRETRO_FRONTEND"), core_path().string(), "state",
               data_folder().string(), state_file.string(), "pad", "300", "500", out.string()},
              folder.path() / "fresh.log");
  const ChildEnd end = child.wait_for(std::chrono::seconds(60));
  ASSERT_EQ(end.status, 0) << vpc::testing::read_text(folder.path() / "fresh.log");
  std::ifstream in(out);
  CoreRuns fresh;
  size_t pictures = 0, samples = 0;
  in >> pictures;
  for (size_t i = 0; i < pictures; ++i) fresh.pictures.push_back(0), in >> fresh.pictures.back();
  in >> samples;
  for (size_t i = 0; i < samples; ++i) {
    int sample = 0;
    in >> sample;
    fresh.sound.push_back(static_cast<int16_t>(sample));
  }
  ASSERT_TRUE(in) << "the fresh process's output is whole";
  EXPECT_EQ(fresh.pictures, expected.pictures);
  EXPECT_TRUE(fresh.sound == expected.sound);
  // Two front-ends playing together compare their states: after the same play, the fresh
  // process's state is this one's to the byte.
  std::ifstream fresh_state(folder.path() / "fresh.txt.state", std::ios::binary);
  const std::vector<uint8_t> their_state{std::istreambuf_iterator<char>(fresh_state),
                                         std::istreambuf_iterator<char>()};
  ASSERT_EQ(their_state.size(), kStateBytes);
  EXPECT_TRUE(their_state == core->save_state());
}

// A rewind as front-ends make one: a state saved before every run, then loaded again from the
// last run back to the first, each followed by its run: every run gives its picture and sound
// again, whether the session kept that moment whole, packed, or only one before it.
TEST(States, ARewindRunByRunGivesEveryRunBack) {
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  std::vector<std::vector<uint8_t>> states;
  std::vector<uint64_t> pictures, sounds;
  core->take_sound();
  for (int run = 0; run < play.runs; ++run) {
    states.push_back(core->save_state());
    ASSERT_EQ(states.back().size(), kStateBytes) << run;
    states.back().resize(used_bytes(states.back()));
    play_run(*core, play, run);
    pictures.push_back(picture_digest(core->picture()));
    sounds.push_back(digest_of(core->take_sound()));
  }
  for (int run = play.runs - 1; run >= 0; --run) {
    std::vector<uint8_t> state = states[static_cast<size_t>(run)];
    state.resize(kStateBytes);
    ASSERT_TRUE(core->load_state(state)) << run;
    play_run(*core, play, run);
    EXPECT_EQ(picture_digest(core->picture()), pictures[static_cast<size_t>(run)]) << run;
    EXPECT_EQ(digest_of(core->take_sound()), sounds[static_cast<size_t>(run)]) << run;
  }
}

struct Damage {
  const char* name;
  void (*apply)(std::vector<uint8_t>&);
  const char* said;
};

void PrintTo(const Damage& c, std::ostream* os) {
  *os << c.name;
}

class Refused : public testing::TestWithParam<Damage> {};

TEST_P(Refused, IsSaidAndTheGameGoesOnAsIfNothingHappened) {
  const Damage damage = GetParam();
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  play_runs(*core, play, 0, 200);
  const std::vector<uint8_t> state = core->save_state();
  std::vector<uint8_t> damaged = state;
  damage.apply(damaged);
  EXPECT_FALSE(core->load_state(damaged));
  ASSERT_FALSE(core->log().empty());
  EXPECT_NE(core->log().back().find(damage.said), std::string::npos) << core->log().back();
  const CoreRuns after_refusal = play_runs(*core, play, 200, 300);
  ASSERT_TRUE(core->load_state(state));
  EXPECT_EQ(play_runs(*core, play, 200, 300), after_refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, Refused,
    testing::Values(
        Damage{"Empty", [](std::vector<uint8_t>& s) { s.clear(); }, "not a state of this core"},
        Damage{"Noise",
               [](std::vector<uint8_t>& s) {
                 for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 131 + 7);
               },
               "not a state of this core"},
        Damage{"CutShort", [](std::vector<uint8_t>& s) { s.resize(5000); }, "a damaged state"},
        Damage{"MoviePastTheEnd",
               [](std::vector<uint8_t>& s) {
                 const uint32_t length = 0x7FFFFFFF;
                 std::memcpy(s.data() + kLengthsAt + 8, &length, 4);
               },
               "a damaged state"},
        Damage{"AnotherVersion",
               [](std::vector<uint8_t>& s) { std::memcpy(s.data() + kVersionAt, "9.9.9\0", 6); },
               "made by version 9.9.9"},
        Damage{"OtherData", [](std::vector<uint8_t>& s) { s[kDigestAt] ^= 1; },
               "made with other data files"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pk_test
