// The page's Keys panel as a player uses it, in headless Chromium (driven by keys_page.mjs): a
// key set for a move sends that move (Z set for the jump: the recording holds the jumps as Alt,
// and replays headless to the page's trace), a key set for an action becomes its only key (O
// pauses, P no longer does; a remapped key given to an action is the game's no more), a key the
// PC keyboard lacks is refused, the entries are kept in the browser's storage as [keys] lines
// and hold at the next visit, and "Reset all" gives the page's own keys back.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "page_results.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using pk_test::run_to_end;
using pk_test::test_env;
using vpc::testing::read_text;

// How many lines of a keyboard script say "down KEY".
int presses(const std::string& script, const std::string& key) {
  std::istringstream lines(script);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > key.size() + 6 && line.ends_with(" down " + key)) ++count;
  }
  return count;
}

TEST(WebPageKeys, ARemappedKeyIsWhatTheGameGetsAndTheKeysAreKeptAcrossVisits) {
  const fs::path site = pk_test::built_page();
  if (site.empty()) GTEST_SKIP() << "no web build in $PK_WEB_DIR (make web builds it)";
  const fs::path source = test_env("PK_SOURCE_DIR");
  const std::string binary = test_env("PK_BINARY");
  const std::string data = test_env("PK_DATA_DIR");
  const pk_test::TempFolder folder("web-keys");
  const fs::path out = folder.path() / "page";
  const fs::path said = folder.path() / "said.txt";

  ASSERT_EQ(run_to_end({"/usr/bin/env", "node", (source / "tests/web/keys_page.mjs").string(),
                        site.string(), out.string()},
                       said),
            0)
      << read_text(said);
  EXPECT_EQ(read_text(out / "errors.txt"), "") << "console errors or a failed step";
  std::map<std::string, std::string> result = pk_test::read_page_values(out / "result.txt");

  EXPECT_EQ(result["said-after-F12"], "The_page_cannot_use_F12.");
  EXPECT_EQ(result["stored-1"], R"("KeyZ = alt\npause = KeyO\n")");
  for (const char* visit : {"1", "2"}) {
    SCOPED_TRACE(visit);
    const std::string prefix = std::string(visit) + "-row-";
    EXPECT_EQ(result[prefix + "alt"], "KeyZ,AltLeft,AltRight");
    EXPECT_EQ(result[prefix + "pause"], "KeyO");
    EXPECT_EQ(result[prefix + "space"], "Space");
    EXPECT_EQ(result[prefix + "mute"], "KeyM");
  }
  // Z given to an action leaves the jump.
  EXPECT_EQ(result["stored-moved"], R"("pause = KeyO\nmute = KeyZ\n")");
  EXPECT_EQ(result["moved-row-alt"], "AltLeft,AltRight");
  EXPECT_EQ(result["moved-row-mute"], "KeyZ");
  EXPECT_EQ(result["paused-after-O"], "true");
  EXPECT_EQ(result["paused-after-O-again"], "false");
  EXPECT_EQ(result["paused-after-P"], "false");
  EXPECT_EQ(result["stored-after-reset"], "null");
  EXPECT_EQ(result["reset-row-alt"], "AltLeft,AltRight");
  EXPECT_EQ(result["reset-row-pause"], "KeyP");

  // The jumps on Z reached the machine as Alt, and each visit replays to its trace.
  for (const auto& [visit, jumps] : {std::pair{"1", 3}, std::pair{"2", 2}}) {
    SCOPED_TRACE(visit);
    const fs::path keys = out / (std::string("recording-") + visit + ".keys");
    const std::string recording = read_text(keys);
    EXPECT_EQ(presses(recording, "alt"), jumps) << recording;
    EXPECT_EQ(presses(recording, "z"), 0) << recording;
    EXPECT_EQ(presses(recording, "o"), 0) << recording;
    const fs::path trace = folder.path() / (std::string("trace-") + visit + ".jsonl");
    EXPECT_EQ(run_to_end({binary, "--headless", "--data", data, "--keys", keys.string(), "--trace",
                          trace.string()},
                         said),
              255)
        << read_text(said);
    EXPECT_TRUE(read_text(trace) == read_text(out / (std::string("trace-") + visit + ".jsonl")))
        << "the replay's trace differs from the page's";
  }
}

}  // namespace
