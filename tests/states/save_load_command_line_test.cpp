// --save and --load on the command line, with the program itself: a run cut at a moment and
// loaded in a fresh process with the same script writes, from that moment on, the trace of
// the run that was never cut; a bad save or a save that cannot be written says so in one line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "game/program.h"
#include "support/child_process.h"
#include "support/platform_test_support.h"
#include "support/temp_folder.h"

namespace {

using pk_test::Child;
using pk_test::test_env;

struct Ran {
  int status;
  std::string output;
};

Ran run(const std::filesystem::path& folder, std::vector<std::string> args) {
  args.insert(args.begin(),
              {test_env("PK_BINARY"), "--headless", "--data", test_env("PK_DATA_DIR")});
  Child child(args, folder / "output.txt");
  const pk_test::ChildEnd end = child.wait_for(std::chrono::seconds(60));
  std::ifstream in(folder / "output.txt");
  std::stringstream text;
  text << in.rdbuf();
  return {end.status, text.str()};
}

std::vector<std::string> trace_lines_from(const std::filesystem::path& path, double ms) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (std::stod(line.substr(line.find(':') + 1)) >= ms) lines.push_back(line);
  }
  return lines;
}

TEST(SaveAndLoad, ACutRunLoadedInAFreshProcessGoesOnAsTheUncutOne) {
  const pk_test::TempFolder folder("save-load");
  const std::string demo = test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  const std::string whole = (folder / "whole.jsonl").string();
  ASSERT_EQ(run(folder.path(), {"--keys", demo, "--trace", whole}).status, 0);
  // On the title's wait, in a stage's wait, and at a moment between two refreshes.
  for (const std::string moment : {"300", "7003.5", "12345.678"}) {
    SCOPED_TRACE(moment);
    const std::string save = (folder / ("at-" + moment + ".pks")).string();
    const Ran cut = run(folder.path(), {"--keys", demo, "--until", moment, "--save", save});
    ASSERT_EQ(cut.status, 3) << cut.output;
    EXPECT_EQ(cut.output, "");
    const std::string rest = (folder / "rest.jsonl").string();
    const Ran loaded = run(folder.path(), {"--load", save, "--keys", demo, "--trace", rest});
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    EXPECT_EQ(trace_lines_from(rest, 0), trace_lines_from(whole, std::stod(moment)));
  }
}

TEST(SaveAndLoad, ABadSaveOrOneThatCannotBeWrittenIsOneLine) {
  const pk_test::TempFolder folder("save-load-bad");
  const std::string save = (folder / "s.pks").string();
  const std::string demo = test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  ASSERT_EQ(run(folder.path(), {"--keys", demo, "--until", "1000", "--save", save}).status, 3);
  std::ofstream(folder / "not-a-save") << "hello\n";
  ::mkdir((folder / "a folder").c_str(), 0700);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {{"--load", (folder / "not-a-save").string()}, 2, "not a save file"},
      {{"--load", (folder / "a folder").string()}, 2, "not a regular file"},
      {{"--load", (folder / "missing").string()}, 2, "cannot open"},
      {{"--load", save, "--until", "500"}, 2, "is before the save's moment"},
      {{"--until", "10", "--save", (folder / "no such folder" / "s.pks").string()},
       2,
       "cannot write"},
  };
  for (const Case& c : cases) {
    const Ran r = run(folder.path(), c.args);
    EXPECT_EQ(r.status, c.status) << c.says << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));
}

// A disk that fills as the save is written: status 5, one line, and nothing under its name.
TEST(SaveAndLoad, ASaveTheDiskCannotHoldFailsTheRun) {
  const pk_test::TempFolder folder("save-full");
  const std::string save = (folder / "s.pks").string();
  const std::string demo = test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  const auto [status, said] = pk_test::run_forked_with_file_limit(60, [&] {
    return vpc::testing::run_command_line({"--headless", "--data", test_env("PK_DATA_DIR"),
                                           "--keys", demo, "--until", "9000", "--save", save},
                                          program_entry);
  });
  EXPECT_EQ(status, 5) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_NE(said.find("--save " + save + ": cannot write"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
