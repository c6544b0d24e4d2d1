// The data folder as the real binary finds and checks it: from an unrelated folder it finds the
// data written beside it, and a folder lacking any one file stops the program with one line and
// status 1 before anything else happens: no trace, no picture, no window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/data_files.h"
#include "game_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string errors;
};

std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Runs the binary in folder `cwd` with the arguments (already quoted as needed).
Outcome run_in(const fs::path& cwd, const std::string& env, const std::string& args) {
  const fs::path errors = cwd / "stderr.txt";
  const std::string command = "cd " + quoted(cwd) + " && " + env + " " +
                              quoted(std::getenv("PK_BINARY")) + " " + args + " 2>" +
                              quoted(errors);
  const int raw = std::system(command.c_str());
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(errors);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(DataCheck, FoundBesideTheProgramFromAnUnrelatedFolder) {
  RunFolder folder("data-beside");
  std::ofstream(folder.path() / "keys.txt") << "500 down enter\n600 up enter\n";
  const Outcome run =
      run_in(folder.path(), "", "--headless --keys keys.txt --until 3000 --trace trace.jsonl");
  EXPECT_EQ(run.status, 3) << run.errors;
  std::ifstream trace(folder.path() / "trace.jsonl");
  std::stringstream text;
  text << trace.rdbuf();
  EXPECT_NE(text.str().find(R"("ev":"open","name":"stage.pcx")"), std::string::npos)
      << "past the title into the first stage: " << text.str();
}

TEST(DataCheck, AnyFileMissingOrOfTheWrongSizeStopsBeforeAnything) {
  RunFolder folder("data-missing");
  const fs::path data = folder.path() / "data";
  const fs::path shots = folder.path() / "shots";
  fs::create_directories(shots);
  for (const DataFile& file : data_files) {
    SCOPED_TRACE(file.name);
    fs::remove_all(data);
    fs::copy(std::getenv("PK_DATA_DIR"), data);
    fs::remove(data / file.name);
    // No display and no --headless: a window, were one tried first, would fail differently.
    const Outcome run = run_in(folder.path(), "env -u DISPLAY -u WAYLAND_DISPLAY",
                               "--data data --trace trace.jsonl --capture shots --keys /dev/null");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors,
              "palette-knight: --data " + data.string() + ": " + file.name + ": missing\n");
    EXPECT_FALSE(fs::exists(folder.path() / "trace.jsonl")) << "nothing written";
    EXPECT_TRUE(fs::is_empty(shots));
  }
  fs::remove_all(data);
  fs::copy(std::getenv("PK_DATA_DIR"), data);
  std::ofstream(data / "hero03.img", std::ios::binary) << std::string(1200, '\0');
  const Outcome run = run_in(folder.path(), "", "--headless --data data");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "palette-knight: --data " + data.string() +
                            ": hero03.img: file is 1200 bytes, expected 2308\n");
}

}  // namespace
}  // namespace e2e
