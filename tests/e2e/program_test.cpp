// The whole program through the real binary: Esc quits from inside a stage with status 255,
// and the demo script plays a full game from the title back to text mode with status 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/data_files.h"
#include "game_run.h"
#include "key_plan.h"

namespace e2e {
namespace {

// Both tests run a keyboard script until the program exits by itself and then judge it by the
// trace. They share the check below, which looks at the last three events only: the keyboard
// vector, the video mode and the exit, in that order. The size is asserted first because the
// indices count back from the end and would wrap on a shorter trace.
void expect_ends_in_text_mode(const GameRun& run, int status) {
  ASSERT_GE(run.trace.size(), 3u);
  const TraceEvent& restore = run.trace[run.trace.size() - 3];
  EXPECT_EQ(restore.ev, "vector");
  EXPECT_EQ(restore.fields.at("handler"), "bios") << "the keyboard vector is put back first";
  const TraceEvent& mode = run.trace[run.trace.size() - 2];
  EXPECT_EQ(mode.ev, "mode");
  EXPECT_EQ(mode.number("mode"), 3);
  EXPECT_EQ(run.trace.back().ev, "exit");
  EXPECT_EQ(run.trace.back().number("status"), status);
}

TEST(Program, EscQuitsWithStatus255) {
  RunFolder folder("esc");
  KeyPlan plan(folder);
  plan.at_frame(3, "down esc");
  // The run with Esc in its script still has a frame 3, and KeyPlan accepts equal times, so both
  // keys can be aimed at the same frame.
  plan.at_frame(3, "down right");
  const GameRun run = plan.probe(60000);
  EXPECT_EQ(run.status, 255) << run.errors;
  ASSERT_EQ(run.frames.size(), 3u);
  EXPECT_FALSE(run.frames[2].present) << "Esc wins over the walk and nothing is drawn";
  expect_ends_in_text_mode(run, 255);
}

TEST(Program, DemoPlaysAFullGameToTextMode) {
  const char* source = std::getenv("PK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::ifstream in(std::string(source) + "/demos/demo.keys");
  ASSERT_TRUE(in) << "demos/demo.keys";
  std::stringstream script;
  script << in.rdbuf();
  RunFolder folder("demo");
  const GameRun run = run_game(folder, script.str(), RunOptions{});
  ASSERT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> opened;
  for (const TraceEvent& e : run.events("open")) opened.push_back(e.fields.at("name"));
  for (const std::string& name : opened) {
    bool checked = false;
    for (const DataFile& file : data_files) checked = checked || name == file.name;
    EXPECT_TRUE(checked) << name << " is read but not in the table checked at start";
  }
  const std::vector<std::string> order = {"logo.pcx", "stage.pcx", "stage1.pcx"};
  // The names must occur in this order, but other files and repeated opens may lie between. next
  // moves on only when the awaited name turns up, so stage1.pcx opened only before stage.pcx would
  // leave it at 2.
  size_t next = 0;
  for (const std::string& name : opened)
    if (next < order.size() && name == order[next]) next++;
  EXPECT_EQ(next, order.size()) << "the title, then both stages";
  EXPECT_EQ(run.events("vector").size(), 4u) << "installed and restored once per stage";
  int hits = 0;
  for (const Frame& f : run.frames) hits += f.hit ? 1 : 0;
  EXPECT_GT(hits, 0) << "the demo takes hits";
  expect_ends_in_text_mode(run, 0);
}

}  // namespace
}  // namespace e2e
