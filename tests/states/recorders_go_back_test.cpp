// The recorders go back with the machine: a run with quick loads and rewinds writes the trace,
// the WAV and the captured pictures of the run that never went back, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "game/program.h"
#include "recorders/capture.h"
#include "recorders/trace.h"
#include "recorders/wav_writer.h"
#include "state_runs.h"
#include "states/state_keeper.h"
#include "support/temp_folder.h"

namespace vpc {
namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> pictures(const std::filesystem::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    found[entry.path().filename().string()] = read(entry.path());
  return found;
}

// The demo with the trace, WAV and capture writers into `folder`.
void record(const std::filesystem::path& folder, KeeperHost& host) {
  const std::vector<ScriptedByte> script = parse_key_script(demo_script(), "demo");
  Machine machine(std::getenv("PK_DATA_DIR"), &host);
  const auto trace = make_trace_writer(folder / "trace.jsonl");
  const auto wav = make_wav_writer(folder / "sound.wav");
  const auto capture = make_capture_writer(folder / "pictures");
  for (MachineObserver* o : {trace.get(), wav.get(), capture.get()}) machine.add_observer(o);
  machine.set_until(14 * 1000 * kTicksPerMs);
  for (const ScriptedByte& b : script) machine.queue_key(b.stamp, b.byte);
  EXPECT_EQ(run_program(machine, program_entry), 3);
}

TEST(RecordersGoBack, TraceWavAndPicturesAreThoseOfTheRunThatNeverWentBack) {
  const pk_test::TempFolder folder("go-back");
  std::filesystem::create_directories(folder / "plain");
  std::filesystem::create_directories(folder / "back");
  KeeperHost plain_host(nullptr, {});
  record(folder / "plain", plain_host);

  StateKeeper keeper({refresh_time(70 * 30), {}, "1.0", Digest{}});
  const auto rewind = [](bool held) { return [held](StateKeeper& k) { k.rewind(held); }; };
  // Saves and loads across a hit's effect (its tones) and the stage's start.
  KeeperHost host(&keeper, {{420, [](StateKeeper& k) { k.quick_save(); }},
                            {600, [](StateKeeper& k) { k.quick_load(); }},
                            {700, rewind(true)},
                            {800, rewind(false)},
                            {900, rewind(true)},
                            {905, rewind(false)}});
  record(folder / "back", host);
  EXPECT_GT(host.loaded.size(), 100u);
  EXPECT_EQ(read(folder / "back" / "trace.jsonl"), read(folder / "plain" / "trace.jsonl"));
  EXPECT_EQ(read(folder / "back" / "sound.wav"), read(folder / "plain" / "sound.wav"));
  const auto back = pictures(folder / "back" / "pictures");
  const auto plain = pictures(folder / "plain" / "pictures");
  std::vector<std::string> back_names, plain_names;
  for (const auto& [name, bytes] : back) back_names.push_back(name);
  for (const auto& [name, bytes] : plain) plain_names.push_back(name);
  for (size_t i = 0; i < std::min(back_names.size(), plain_names.size()); ++i)
    ASSERT_EQ(back_names[i], plain_names[i]) << i;
  ASSERT_EQ(back_names.size(), plain_names.size());
  EXPECT_TRUE(back == plain) << "a picture's bytes differ";
}

// A slot taken, then rewound past and played on otherwise, then loaded: the files hold another
// timeline where the slot's was, so each recorder says so once and takes nothing more, leaving
// whole lines and a whole WAV behind.
TEST(RecordersGoBack, ALoadOfATimelineWrittenOverStopsEachFileWhole) {
  const pk_test::TempFolder folder("go-back-over");
  StateKeeper keeper({refresh_time(70 * 30), {}, "1.0", Digest{}});
  const auto rewind = [](bool held) { return [held](StateKeeper& k) { k.rewind(held); }; };
  KeeperHost host(&keeper, {{420, [](StateKeeper& k) { k.quick_save(); }},
                            {500, rewind(true)},
                            {700, rewind(false)},
                            {800, [](StateKeeper& k) { k.quick_load(); }}});
  ::testing::internal::CaptureStderr();
  record(folder.path(), host);
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (const std::string what :
       {"trace.jsonl: the trace", "sound.wav: the WAV", "pictures: the capture"}) {
    const size_t at = said.find(what + " no longer holds the timeline of the loaded state");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(what, at + 1), std::string::npos) << "said once: " << said;
  }
  std::istringstream trace(read(folder / "trace.jsonl"));
  int lines = 0;
  for (std::string line; std::getline(trace, line); ++lines) {
    ASSERT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
    ASSERT_EQ(line.back(), '}') << line;
    ASSERT_EQ(line.find("{", 1), std::string::npos) << line;
  }
  EXPECT_GT(lines, 100);
}

}  // namespace
}  // namespace vpc
