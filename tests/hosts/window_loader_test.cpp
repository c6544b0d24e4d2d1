// The window module's version check, with the real program copied beside a module of another
// interface version: a window run refuses it in one line naming the file and both versions and
// ends with status 1 (never calling it); a headless run, which never loads it, runs as always.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/text_files.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(WindowLoader, AModuleOfAnotherVersionIsRefusedAndHeadlessStillRuns) {
  const pk_test::TempFolder folder("loader");
  const fs::path program = folder.path() / "palette-knight";
  const fs::path module = folder.path() / "palette-knight-window.so";
  fs::copy_file(pk_test::test_env("PK_BINARY"), program);
  fs::copy_file(pk_test::test_env("PK_WRONG_WINDOW_MODULE"), module);
  const std::string data = pk_test::test_env("PK_DATA_DIR");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {"a window",
       {program.string(), "--data", data, "--until", "100"},
       1,
       "palette-knight: cannot load the window host palette-knight-window.so (" + module.string() +
           ": interface version 0, this program's is 4); use --headless\n"},
      // The title's key wait with no script: the headless run's own end.
      {"headless",
       {program.string(), "--data", data, "--headless"},
       4,
       "palette-knight: keyboard script used up while waiting for a key\n"},
  };
  for (const Case& c : cases) {
    const fs::path output = folder.path() / "output.txt";
    pk_test::Child child(c.args, output);
    const pk_test::ChildEnd end = child.wait_for(20s);
    EXPECT_EQ(end.status, c.status) << c.what << ": " << vpc::testing::read_text(output);
    EXPECT_EQ(vpc::testing::read_text(output), c.output) << c.what;
  }
}

}  // namespace
