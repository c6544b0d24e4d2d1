// The page's states as a player uses them, in headless Chromium (driven by states_page.mjs):
// quick saves, loads and rewinds by keys and by the saves' buttons go back in the game, and the
// recording of that visit (the timeline played, one take more at each load) replays headless to
// the page's trace. The slots the browser keeps are save files the window's program loads; a
// slot kept from one visit starts the next afresh from its moment, and so does a save made by
// the window's program, uploaded; both visits' recordings replay from those saves with --load
// to the page's traces. A damaged upload is refused in one line and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "page_results.h"
#include "recorders/movie_header.h"
#include "recorders/save_file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using pk_test::run_to_end;
using pk_test::test_env;
using vpc::testing::read_text;
using vpc::testing::write_text;

TEST(WebPageStates, SaveLoadAndRewindGoBackExactlyAndTheSavesCrossBetweenPageAndWindow) {
  const fs::path site = pk_test::built_page();
  if (site.empty()) GTEST_SKIP() << "no web build in $PK_WEB_DIR (make web builds it)";
  const fs::path source = test_env("PK_SOURCE_DIR");
  const std::string binary = test_env("PK_BINARY");
  const std::string data = test_env("PK_DATA_DIR");
  const pk_test::TempFolder folder("web-states");
  const fs::path out = folder.path() / "page";
  const fs::path said = folder.path() / "said.txt";

  // A save as the window's program writes it: the demo cut at 4 s; and the same, damaged.
  const fs::path window_save = folder.path() / "window.pks";
  ASSERT_EQ(run_to_end({binary, "--headless", "--data", data, "--keys",
                        (source / "demos/demo.keys").string(), "--until", "4000", "--save",
                        window_save.string()},
                       said),
            3)
      << read_text(said);
  const std::string saved = read_text(window_save);
  const fs::path damaged = folder.path() / "damaged.pks";
  write_text(damaged, saved.substr(0, saved.size() / 2));

  ASSERT_EQ(run_to_end({"/usr/bin/env", "node", (source / "tests/web/states_page.mjs").string(),
                        site.string(), out.string(), window_save.string(), damaged.string()},
                       said),
            0)
      << read_text(said);
  EXPECT_EQ(read_text(out / "errors.txt"), "") << "console errors or a failed step";
  auto result = pk_test::read_page_words(out / "result.txt");

  // Every load and rewind took the game back in emulated time.
  for (const char* back : {"load", "rewind", "rewind-button", "load-button"}) {
    SCOPED_TRACE(back);
    ASSERT_EQ(result[back].size(), 2u);
    EXPECT_LT(std::stod(result[back][1]), std::stod(result[back][0]));
  }
  EXPECT_EQ(
      result["messages"],
      (std::vector<std::string>{"Saved_slot_1", "Loaded_slot_1", "Slot_2_(empty)", "Saved_slot_2",
                                "Loaded_slot_2", "Loaded_slot_1", "Loaded_slot_1"}));
  for (const char* visit : {"ended-1", "ended-2", "ended-3"})
    EXPECT_EQ(result[visit], (std::vector<std::string>{"255"})) << visit << ": Esc ends it";

  // Visit 1: four new takes (two loads, two rewinds let go), the timeline played replayed.
  const std::string recording = read_text(out / "recording-1.keys");
  const std::optional<vpc::MovieHeader> header = vpc::read_movie_header(recording);
  ASSERT_TRUE(header) << recording;
  EXPECT_EQ(header->rerecords, 4u);
  EXPECT_EQ(header->start_save, "");
  const fs::path trace_1 = folder.path() / "trace-1.jsonl";
  EXPECT_EQ(run_to_end({binary, "--headless", "--data", data, "--keys",
                        (out / "recording-1.keys").string(), "--trace", trace_1.string()},
                       said),
            255)
      << read_text(said);
  EXPECT_TRUE(read_text(trace_1) == read_text(out / "trace-1.jsonl"))
      << "the replay's trace differs from the page's";

  // The slots kept in the browser are save files the window's program loads (its version, the
  // same data, the checksum right); the download button gives slot 2's file.
  EXPECT_EQ(read_text(out / "download-slot-2.pks"), read_text(out / "stored-slot-2.pks"));
  EXPECT_EQ(result["download-name"], (std::vector<std::string>{"slot-2.pks"}));
  for (const char* slot : {"stored-slot-1.pks", "stored-slot-2.pks"}) {
    SCOPED_TRACE(slot);
    const std::string bytes = read_text(out / slot);
    const vpc::SaveFile save =
        vpc::decode_save_file({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, slot);
    const std::string just_after = std::to_string(save.time / vpc::kTicksPerMs + 1);
    EXPECT_EQ(run_to_end({binary, "--headless", "--data", data, "--load", (out / slot).string(),
                          "--until", just_after},
                         said),
              3)
        << read_text(said);
  }

  // Visits 2 and 3 started afresh from slot 1 and from the window's save: recorded from the
  // save's moment, and replayed from the save to the page's trace.
  struct Start {
    const char* visit;
    fs::path save;
    const char* named;
  };
  for (const Start& start : {Start{"2", out / "stored-slot-1.pks", "slot-1.pks"},
                             Start{"3", window_save, "slot-1.pks"}}) {
    SCOPED_TRACE(start.visit);
    const fs::path keys = out / (std::string("recording-") + start.visit + ".keys");
    const std::optional<vpc::MovieHeader> from = vpc::read_movie_header(read_text(keys));
    ASSERT_TRUE(from);
    EXPECT_EQ(from->start_save, start.named);
    const fs::path trace = folder.path() / (std::string("trace-") + start.visit + ".jsonl");
    EXPECT_EQ(run_to_end({binary, "--headless", "--data", data, "--load", start.save.string(),
                          "--keys", keys.string(), "--trace", trace.string()},
                         said),
              255)
        << read_text(said);
    const std::string page_trace =
        read_text(out / (std::string("trace-") + start.visit + ".jsonl"));
    EXPECT_NE(page_trace.find("\"ev\":\"irq\""), std::string::npos)
        << "keys played after the start";
    EXPECT_TRUE(read_text(trace) == page_trace) << "the replay's trace differs from the page's";
  }

  // The damaged upload: one line naming the file, and the game went on.
  const std::vector<std::string>& refused = result["refused"];
  ASSERT_GE(refused.size(), 2u);
  EXPECT_EQ(refused[0], "going-on");
  EXPECT_EQ(refused[1], "damaged.pks:");
}

}  // namespace
