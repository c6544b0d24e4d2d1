// The web page as a player uses it: headless Chromium (driven by drive_page.mjs) presses a key
// at the title, walks, jumps, swings and quits with Esc. Every canvas read-back must be the
// picture the headless host captures at the same refresh when it replays the page's recording,
// the replay's trace must be the page's, and the download link, at the title, in the stage and
// after the end, must give the recording so far, which replays headless to the page's trace up
// to that moment (after the end, the whole recording).
#include <gtest/gtest.h>
#include <spawn.h>
#include <spng.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/text_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using pk_test::TempFolder;
using vpc::testing::read_text;

// The lines of a trace stamped before `until` (its "t" field, in ms), but for the run's end. A
// trace's times have three decimals: `until` is cut to them, so that an event stamped at the
// very moment (a key that came after the download) is left out on both sides.
std::vector<std::string> trace_before(const std::string& text, double until) {
  const double cut = std::floor(until * 1000) / 1000;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const bool end = line.find("\"ev\":\"exit\"") != std::string::npos;
    if (!end && line.rfind("{\"t\":", 0) == 0 && std::stod(line.substr(5)) < cut - 1e-9) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// Runs a program (found on PATH) without a shell; returns its exit status, or -1.
int run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The "key value" lines of result.txt.
std::map<std::string, std::string> read_result(const fs::path& path) {
  std::map<std::string, std::string> result;
  std::istringstream lines(read_text(path));
  std::string key, rest;
  while (lines >> key && std::getline(lines >> std::ws, rest)) result[key] = rest;
  return result;
}

// A captured PNG as 8-bit RGB, through its palette.
std::vector<uint8_t> decode_rgb(const fs::path& path) {
  const std::string bytes = read_text(path);
  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), &spng_ctx_free);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  std::vector<uint8_t> rgb(320 * 200 * 3);
  EXPECT_EQ(spng_decode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_RGB8, 0), 0) << path;
  return rgb;
}

// Capture files are "<sequence>-<ms>.png" with ms the refresh's time cut to whole ms; refresh n
// falls at 100n/7 ms, so n is the one with ms <= 100n/7 < ms + 1.
int64_t refresh_of_capture(const fs::path& file) {
  const std::string name = file.stem().string();
  const int64_t ms = std::stoll(name.substr(name.find('-') + 1));
  return (ms * 7 + 99) / 100;
}

TEST(WebPage, PlaysAsTheHeadlessHostShowsAndItsRecordingReplaysExactly) {
  const fs::path site = env("PK_WEB_DIR");
  if (!fs::exists(site / "index.html")) {
    GTEST_SKIP() << "no web build in " << site << " (make web builds it)";
  }
  const fs::path source = env("PK_SOURCE_DIR");
  ASSERT_TRUE(fs::exists(source / "tests/web/node_modules/playwright-core"))
      << "playwright-core is missing: scripts/install-deps installs it";
  const TempFolder folder;
  const fs::path out = folder.path() / "page";

  ASSERT_EQ(
      run({"node", (source / "tests/web/drive_page.mjs").string(), site.string(), out.string()}),
      0);
  EXPECT_EQ(read_text(out / "errors.txt"), "") << "console errors or a failed step";
  const std::map<std::string, std::string> result = read_result(out / "result.txt");
  EXPECT_EQ(result.count("ended") ? result.at("ended") : "", "255") << "Esc ends the game";
  EXPECT_EQ(result.count("panel") ? result.at("panel") : "", "1") << "the page offers to restart";
  EXPECT_TRUE(result.count("audio") && result.at("audio").rfind("none", 0) != 0)
      << "sound never started";
  for (const char* figure : {"startup-ms", "wall-ms"}) {
    if (result.count(figure)) RecordProperty(figure, result.at(figure));
  }

  const std::string recording = read_text(out / "recording.keys");
  ASSERT_NE(recording.find(" down right\n"), std::string::npos) << recording;
  EXPECT_EQ(read_text(out / "download-end.keys"), recording);
  const std::string page_trace = read_text(out / "trace.jsonl");
  for (const char* moment : {"title", "stage"}) {
    SCOPED_TRACE(moment);
    const fs::path keys = out / (std::string("download-") + moment + ".keys");
    const std::string until = read_text(out / (std::string("download-") + moment + ".ms"));
    ASSERT_TRUE(recording.rfind(read_text(keys), 0) == 0) << "not the start of the recording";
    const fs::path partial = folder.path() / (std::string(moment) + ".jsonl");
    const int status = run({env("PK_BINARY"), "--headless", "--data", env("PK_DATA_DIR"), "--keys",
                            keys.string(), "--until", until, "--trace", partial.string()});
    // At --until, or earlier (4) where the game waits for a key the recording does not hold yet:
    // nothing is traced in such a wait, so the lines before --until are the same either way.
    EXPECT_TRUE(status == 3 || status == 4) << status;
    const std::vector<std::string> replayed = trace_before(read_text(partial), std::stod(until));
    EXPECT_GE(replayed.size(), 3u) << "the title shows before any key";
    EXPECT_EQ(replayed, trace_before(page_trace, std::stod(until)));
  }

  const fs::path capture = folder.path() / "capture";
  const fs::path trace = folder.path() / "headless.jsonl";
  const fs::path again = folder.path() / "headless.keys";
  EXPECT_EQ(run({env("PK_BINARY"), "--headless", "--data", env("PK_DATA_DIR"), "--keys",
                 (out / "recording.keys").string(), "--capture", capture.string(), "--trace",
                 trace.string(), "--record", again.string()}),
            255);
  EXPECT_EQ(read_text(trace), read_text(out / "trace.jsonl"));
  EXPECT_EQ(read_text(again), recording);

  std::vector<fs::path> captures;
  for (const auto& entry : fs::directory_iterator(capture)) captures.push_back(entry.path());
  std::sort(captures.begin(), captures.end());
  ASSERT_FALSE(captures.empty());
  std::vector<fs::path> frames;
  for (const auto& entry : fs::directory_iterator(out / "frames")) frames.push_back(entry.path());
  std::sort(frames.begin(), frames.end());

  int compared = 0;
  std::set<std::vector<uint8_t>> distinct;
  for (const fs::path& frame : frames) {
    const int64_t refresh = std::stoll(frame.stem().string());
    // The picture on the headless screen at that refresh: the last one captured by then.
    const auto shown = std::find_if(captures.rbegin(), captures.rend(), [&](const fs::path& c) {
      return refresh_of_capture(c) <= refresh;
    });
    if (shown == captures.rend()) continue;  // before the first graphics picture
    const std::string rgba = read_text(frame);
    ASSERT_EQ(rgba.size(), 320u * 200u * 4u) << frame;
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                 rgba.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    EXPECT_TRUE(rgb == decode_rgb(*shown)) << "refresh " << refresh << " against " << *shown;
    distinct.insert(rgb);
    ++compared;
  }
  // The title, the fade, the stage and the walk: many read-backs, many different pictures.
  EXPECT_GE(compared, 30);
  EXPECT_GE(distinct.size(), 10u);
}

}  // namespace
