// The web page as a player uses it: headless Chromium (driven by drive_page.mjs) presses a key
// at the title, walks, jumps, swings and quits with Esc. Every canvas read-back must be the
// picture the headless host captures at the same refresh when it replays the page's recording,
// the replay's trace must be the page's, and the download link, at the title, in the stage and
// after the end, must give the recording so far, which replays headless to the page's trace up
// to that moment (after the end, the whole recording). And the page on a phone upright and on
// its side and in a laptop's window (check_page.mjs): the picture in the largest 4:3 box, every
// row and column the same size, no scrollbar, the touch pad beside it; a game played by touch,
// paused by a lost focus and a hidden page, its sound scaled by the volume, a gamepad, full
// screen, the page offline, and the picture the same where the page's own thread draws it.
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
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "page_results.h"
#include "player/output_gain.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

extern char** environ;

namespace {

// A native recording as the page writes it: the page does not know the data files' digest.
std::string with_unknown_data(const std::string& recording) {
  return std::regex_replace(recording, std::regex("\n# data sha256 [0-9a-f]{64}\n"),
                            "\n# data sha256 unknown\n");
}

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
  const fs::path site = pk_test::built_page();
  if (site.empty()) GTEST_SKIP() << "no web build in $PK_WEB_DIR (make web builds it)";
  const fs::path source = env("PK_SOURCE_DIR");
  ASSERT_TRUE(fs::exists(source / "tests/web/node_modules/playwright-core"))
      << "playwright-core is missing: scripts/install-deps installs it";
  const TempFolder folder;
  const fs::path out = folder.path() / "page";

  ASSERT_EQ(
      run({"node", (source / "tests/web/drive_page.mjs").string(), site.string(), out.string()}),
      0);
  EXPECT_EQ(read_text(out / "errors.txt"), "") << "console errors or a failed step";
  const std::map<std::string, std::string> result = pk_test::read_page_values(out / "result.txt");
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
  // The same recording but for the header's data digest, which only the native program has.
  ASSERT_NE(recording.find("\n# data sha256 unknown\n"), std::string::npos) << recording;
  EXPECT_EQ(with_unknown_data(read_text(again)), recording);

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

std::vector<double> numbers(const std::vector<std::string>& words) {
  std::vector<double> values;
  for (const std::string& word : words) values.push_back(std::stod(word));
  return values;
}

struct Rect {
  double x, y, w, h;
  bool overlaps(const Rect& o) const {
    return x < o.x + o.w - 0.01 && o.x < x + w - 0.01 && y < o.y + o.h - 0.01 && o.y < y + h - 0.01;
  }
};

TEST(WebPage, FitsEveryScreenPlaysByTouchPausesScalesTheSoundAndPlaysOffline) {
  const fs::path site = pk_test::built_page();
  if (site.empty()) GTEST_SKIP() << "no web build in $PK_WEB_DIR (make web builds it)";
  const fs::path source = env("PK_SOURCE_DIR");
  const TempFolder folder;
  const fs::path out = folder.path() / "checks";
  ASSERT_EQ(
      run({"node", (source / "tests/web/check_page.mjs").string(), site.string(), out.string()}),
      0);
  EXPECT_EQ(read_text(out / "errors.txt"), "");
  auto lines = pk_test::read_page_words(out / "result.txt");

  struct Screen {
    const char* name;
    bool touch;
    bool bar_beside;  // the tool bar right of the picture, else under it
  };
  for (const Screen screen : {Screen{"portrait", true, false}, Screen{"landscape", true, true},
                              Screen{"laptop", false, true}}) {
    SCOPED_TRACE(screen.name);
    const std::vector<double> layout = numbers(lines["layout-" + std::string(screen.name)]);
    const std::vector<double> box = numbers(lines["box-" + std::string(screen.name)]);
    const std::vector<double> pads = numbers(lines["pads-" + std::string(screen.name)]);
    ASSERT_EQ(layout.size(), 12u);
    ASSERT_EQ(box.size(), 3u);
    const double view_w = layout[0], view_h = layout[1];
    EXPECT_LE(layout[2], view_w) << "no scrollbar";
    EXPECT_LE(layout[3], view_h) << "no scrollbar";
    const Rect picture{layout[4], layout[5], layout[6], layout[7]};
    const Rect bar{layout[8], layout[9], layout[10], layout[11]};
    EXPECT_EQ(box[0] * 3, box[1] * 4) << "4:3 in whole device pixels";
    EXPECT_NEAR(picture.w * box[2], box[0], 0.5);
    EXPECT_GE(picture.x, 0);
    EXPECT_GE(picture.y, 0);
    EXPECT_LE(picture.x + picture.w, view_w + 0.01);
    EXPECT_LE(picture.y + picture.h, view_h + 0.01);
    EXPECT_FALSE(picture.overlaps(bar));
    // The largest box: it fills the free area's height (the bar beside it) or width (under it),
    // to the 4 device pixels its width is rounded to; and it is centred across.
    const double free_w = screen.bar_beside ? bar.x : view_w;
    const double free_h = screen.bar_beside ? view_h : bar.y;
    if (free_w * 3 > free_h * 4) {
      EXPECT_GE(picture.h, free_h - 4 / box[2] - 0.01);
    } else {
      EXPECT_GE(picture.w, free_w - 4 / box[2] - 0.01);
    }
    EXPECT_NEAR(picture.x, (free_w - picture.w) / 2, 1);
    ASSERT_FALSE(pads.empty());
    EXPECT_EQ(pads[0], screen.touch ? 2 : 0) << "the touch pad only on a touch screen";
    for (size_t i = 1; i + 3 < pads.size(); i += 4) {
      const Rect pad{pads[i], pads[i + 1], pads[i + 2], pads[i + 3]};
      EXPECT_FALSE(pad.overlaps(picture)) << "a pad over the picture";
      EXPECT_FALSE(pad.overlaps(bar));
      EXPECT_LE(pad.x + pad.w, view_w);
      EXPECT_LE(pad.y + pad.h, view_h);
    }
    // Every row and column the same size: a line's brightness and the distance of two lines
    // within a third of a device pixel (rows of 1 and 2 px, or 3 and 4, miss by half a pixel).
    for (const char* lines_kind : {"rows-", "columns-"}) {
      const std::vector<double> even = numbers(lines[lines_kind + std::string(screen.name)]);
      ASSERT_EQ(even.size(), 3u) << lines_kind;
      EXPECT_LT(even[0], 0.3) << lines_kind << " of " << even[2] << " px";
      EXPECT_LT(even[1], 0.3) << lines_kind << " of " << even[2] << " px";
    }
  }

  // The games by touch and by keys replay headless to the page's trace, and record the same.
  for (const char* game : {"touch", "keys"}) {
    SCOPED_TRACE(game);
    const fs::path keys = out / (std::string(game) + ".keys");
    const fs::path trace = folder.path() / (std::string(game) + "-headless.jsonl");
    const fs::path again = folder.path() / (std::string(game) + "-headless.keys");
    EXPECT_EQ(run({env("PK_BINARY"), "--headless", "--data", env("PK_DATA_DIR"), "--keys",
                   keys.string(), "--trace", trace.string(), "--record", again.string()}),
              255);
    EXPECT_TRUE(read_text(trace) == read_text(out / (std::string(game) + ".jsonl")))
        << "the replay's trace differs from the page's";
    EXPECT_EQ(with_unknown_data(read_text(again)), read_text(keys));
  }
  // Walk and jump at once on the touch pad: Alt goes down while Right is held.
  const std::string touched = read_text(out / "touch.keys");
  const size_t right = touched.find(" down right\n");
  ASSERT_NE(right, std::string::npos) << touched;
  const size_t jump = touched.find(" down alt\n", right);
  ASSERT_NE(jump, std::string::npos) << touched;
  EXPECT_LT(jump, touched.find(" up right\n", right)) << touched;
  EXPECT_NE(touched.find(" down space\n"), std::string::npos) << touched;
  EXPECT_NE(touched.find(" down esc\n"), std::string::npos) << touched;

  // Paused, the emulated clock stands (a refresh or two at most as the pause takes hold) while
  // the page's clock runs on 400-500 ms; it goes on afterwards.
  for (const char* pause : {"touch-pause", "pause-blur", "pause-hidden"}) {
    SCOPED_TRACE(pause);
    const std::vector<std::string>& values = lines[pause];
    ASSERT_GE(values.size(), 2u);
    EXPECT_LE(std::stod(values[0]), 30);
    EXPECT_EQ(values.back(), "true") << "the page shows the pause";
    if (values.size() == 3) {
      EXPECT_GE(std::stod(values[1]), 300) << "and play goes on";
    }
  }

  // The samples handed to Web Audio against the same samples before the volume, where there
  // was sound: the whole at full volume, the volume's gain at 70 %, nothing muted.
  struct Gain {
    const char* phase;
    double expected;
  };
  for (const Gain gain :
       {Gain{"gain-full", 1.0}, Gain{"gain-70", vpc::volume_gain(70)}, Gain{"gain-muted", 0.0}}) {
    SCOPED_TRACE(gain.phase);
    const std::vector<std::string>& values = lines[gain.phase];
    ASSERT_EQ(values.size(), 3u);
    EXPECT_GE(std::stoi(values[0]), 5) << "chunks with sound";
    ASSERT_NE(values[2], "none");
    EXPECT_NEAR(std::stod(values[2]), gain.expected, 0.002);
  }
  // The gamepad, as the window maps it: the stick walks and A jumps.
  const std::vector<double> pad = numbers(lines["gamepad"]);
  ASSERT_EQ(pad.size(), 4u);
  EXPECT_GT(pad[1], pad[0]) << "the stick walks";
  EXPECT_GT(pad[3], pad[2]) << "A jumps";
  EXPECT_EQ(lines["fullscreen"], (std::vector<std::string>{"true", "true"}))
      << "entered by the button, left by F11";
  EXPECT_EQ(lines["drawing"], (std::vector<std::string>{"worker", "page", "true", "true", "true"}))
      << "drawn by a worker, and the same by the page's own thread (picture, screen, not black)";
  EXPECT_EQ(lines["offline"], (std::vector<std::string>{"true"}))
      << "reloaded through the service worker";
}

}  // namespace
