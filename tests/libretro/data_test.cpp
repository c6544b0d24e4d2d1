// Where the core finds the game's data: the content (the data folder, or a file in it), else
// palette-knight/ in the front-end's system folder, else the data beside the core; and a
// folder without the data is said in the front-end's log and on its screen, naming the folder
// and the file missing.
#include <gtest/gtest.h>

#include <algorithm>

#include "core_runs.h"
#include "support/text_files.h"
#include "window/xvfb_session.h"

namespace pk_test {
namespace {

namespace fs = std::filesystem;

struct DataCase {
  const char* name;
  enum class Content { none, data_folder, file_in_it, empty_folder } content;
  bool data_in_system;
  const char* found;  // the folder the log names, from the test's folder; "" for the core's
  bool loads;
};

void PrintTo(const DataCase& c, std::ostream* os) {
  *os << c.name;
}

bool said(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class DataFolder : public testing::TestWithParam<DataCase> {};

TEST_P(DataFolder, IsFoundOrSaidMissing) {
  const DataCase c = GetParam();
  vpc::testing::TempFolder folder;
  const fs::path dir = folder.path();
  fs::create_directories(dir / "system");
  fs::create_directories(dir / "empty");
  if (c.data_in_system)
    fs::create_directory_symlink(data_folder(), dir / "system" / "palette-knight");
  std::optional<fs::path> content;
  if (c.content == DataCase::Content::data_folder) content = data_folder();
  if (c.content == DataCase::Content::file_in_it) content = data_folder() / "logo.pcx";
  if (c.content == DataCase::Content::empty_folder) content = dir / "empty";

  Frontend frontend(core_path(), dir / "system");
  ASSERT_EQ(frontend.load(content), c.loads) << testing::PrintToString(frontend.log());
  if (c.loads) {
    const fs::path expected =
        std::string(c.found).empty() ? core_path().parent_path() / "data" : dir / c.found;
    EXPECT_TRUE(said(frontend.log(), "palette-knight: the game's data: " + expected.string()))
        << testing::PrintToString(frontend.log());
    frontend.run(0);
    EXPECT_EQ(frontend.video_calls(), 1);
    EXPECT_TRUE(frontend.screen_messages().empty());
  } else {
    const std::string fault = (dir / "empty").string() + " (logo.pcx: missing)";
    EXPECT_TRUE(said(frontend.log(), fault)) << testing::PrintToString(frontend.log());
    EXPECT_TRUE(said(frontend.screen_messages(), fault))
        << testing::PrintToString(frontend.screen_messages());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolder,
    testing::Values(
        DataCase{"ContentIsTheFolder", DataCase::Content::data_folder, true, "", true},
        DataCase{"ContentIsAFileInIt", DataCase::Content::file_in_it, false, "", true},
        DataCase{"SystemFolder", DataCase::Content::none, true, "system/palette-knight", true},
        DataCase{"BesideTheCore", DataCase::Content::none, false, "", true},
        DataCase{"ContentWithoutData", DataCase::Content::empty_folder, true, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the machine says while the game runs (here: the hit's sound file, read again at every
// hit, cut short after the load, its rest read as zeros) goes to the front-end's log, not to
// standard error.
TEST(DataFolder, TheMachinesOwnWarningsGoToTheFrontendsLog) {
  vpc::testing::TempFolder folder;
  const fs::path data = folder.path() / "data";
  fs::create_directories(data);
  for (const fs::directory_entry& file : fs::directory_iterator(data_folder())) {
    if (file.path().filename() != "OK.SND") {
      fs::create_symlink(file.path(), data / file.path().filename());
    }
  }
  fs::copy_file(data_folder() / "OK.SND", data / "OK.SND");
  Frontend frontend(core_path(), folder.path() / "system");
  ASSERT_TRUE(frontend.load(data)) << testing::PrintToString(frontend.log());
  vpc::testing::write_text(data / "OK.SND", "abc");
  testing::internal::CaptureStderr();
  play_runs(frontend, play_named("pad"), 0, 400);
  const std::string stderr_text = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(said(frontend.log(), "palette-knight: OK.SND: file is 3 bytes, expected"))
      << testing::PrintToString(frontend.log());
  EXPECT_EQ(stderr_text.find("OK.SND"), std::string::npos) << stderr_text;
}

}  // namespace
}  // namespace pk_test
