// --record writes the movie header with this program's version and the data folder's digest;
// --keys of a movie made with other data or by another version says so once each, naming the
// movie's value and this run's, and a script without a header, or with a malformed one, plays
// as before without a word. A run from a save records from the save's moment and names the
// save, and replays from it to the same trace.
#include <gtest/gtest.h>

#include <chrono>

#include "data_digest.h"
#include "machine/machine.h"
#include "recorders/key_script.h"
#include "recorders/movie_header.h"
#include "recorders/save_file.h"
#include "support/child_process.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

using testing::read_file;
using testing::write_file;

void waits_for_a_key() {
  bios_video_interrupt(0x13);
  wait_key();
}

const RequiredFile kDataFiles[] = {{"abc.bin", 1, false}};

class MovieCheck : public ::testing::Test {
 protected:
  // The run's status and what it said on standard error.
  std::pair<int, std::string> run(std::vector<std::string> args) {
    args.insert(args.begin(), {"palette-knight", "--headless", "--data", (folder / "data")});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    ::testing::internal::CaptureStderr();
    const int status =
        host_main(static_cast<int>(argv.size()), argv.data(), waits_for_a_key, kDataFiles);
    return {status, ::testing::internal::GetCapturedStderr()};
  }
  std::string path(const std::string& name) const { return (folder / name).string(); }

  testing::ScratchFolder folder;
};

TEST_F(MovieCheck, AMovieOfOtherDataOrAnotherVersionIsSaidOnceEach) {
  std::filesystem::create_directory(folder / "data");
  write_file(folder / "data" / "abc.bin", "ABC");
  write_file(folder / "keys.txt", "5 1e\n");
  ASSERT_EQ(run({"--keys", path("keys.txt"), "--record", path("movie.keys")}),
            (std::pair<int, std::string>{0, ""}));
  const std::string movie = read_file(folder / "movie.keys");
  const std::string digest = hex(data_digest(folder / "data", kDataFiles));
  const std::string header = movie_header_text({PK_VERSION, digest, "", 0}).lines;
  ASSERT_NE(movie.find("\n" + header + "5 down a\n"), std::string::npos) << movie;

  const std::string other(64, 'a');
  const std::string near = digest.substr(0, 12) + std::string(52, '0');
  const std::string data_line = "# data sha256 " + digest + "\n";
  const std::string version_line = std::string("# version ") + PK_VERSION + "\n";
  const auto with = [&](const std::string& line, const std::string& instead) {
    std::string script = movie;
    return script.replace(script.find(line), line.size(), instead);
  };
  // What a replay of the script says of the data, and of the version.
  const auto data_said = [&](const std::string& script, const std::string& in_movie,
                             const std::string& in_data) {
    return "palette-knight: --keys " + path(script) + ": recorded with other data files (sha256 " +
           in_movie + ", this data " + in_data + "); it may replay differently\n";
  };
  const std::string version_said = "palette-knight: --keys " + path("played.keys") +
                                   ": recorded by version 0.0.9, this is " PK_VERSION
                                   "; it may replay differently\n";
  struct Case {
    const char* what;
    std::string script;
    std::string said;
  };
  const Case cases[] = {
      {"the same", movie, ""},
      {"other data", with(data_line, "# data sha256 " + other + "\n"),
       data_said("played.keys", other.substr(0, 12), digest.substr(0, 12))},
      {"data alike at first", with(data_line, "# data sha256 " + near + "\n"),
       data_said("played.keys", near, digest)},
      {"another version", with(version_line, "# version 0.0.9\n"), version_said},
      {"both", with(version_line, "# version 0.0.9\n# data sha256 " + other + "\n"),
       version_said + data_said("played.keys", other.substr(0, 12), digest.substr(0, 12))},
      {"data unknown", with(data_line, "# data sha256 unknown\n"), ""},
      {"a malformed digest", with(data_line, "# data sha256 " + std::string(64, 'A') + "\n"), ""},
      {"no header", "5 down a\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(folder / "played.keys", c.script);
    EXPECT_EQ(run({"--keys", path("played.keys")}), (std::pair<int, std::string>{0, c.said}));
  }

  // The data itself changed: the digest a run computes is the one it says.
  write_file(folder / "data" / "abc.bin", "ABD");
  const std::string changed = hex(data_digest(folder / "data", kDataFiles));
  ASSERT_NE(changed, digest);
  EXPECT_EQ(run({"--keys", path("movie.keys")}),
            (std::pair<int, std::string>{
                0, data_said("movie.keys", digest.substr(0, 12), changed.substr(0, 12))}));
}

TEST_F(MovieCheck, ARunFromASaveIsRecordedFromItsMomentAndReplaysFromTheSave) {
  const std::string demo = pk_test::test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  const auto game = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {pk_test::test_env("PK_BINARY"), "--headless", "--data",
                               pk_test::test_env("PK_DATA_DIR")});
    pk_test::Child child(args, folder / "output.txt");
    const int status = child.wait_for(std::chrono::seconds(60)).status;
    EXPECT_EQ(read_file(folder / "output.txt"), "");
    return status;
  };
  const Ticks moment = 7003 * kTicksPerMs + kTicksPerMs / 2;
  ASSERT_EQ(game({"--keys", demo, "--until", "7003.5", "--save", path("s.pks")}), 3);
  const int status = game({"--load", path("s.pks"), "--keys", demo, "--record", path("rec.keys"),
                           "--trace", path("first.jsonl")});
  const std::string recording = read_file(folder / "rec.keys");
  EXPECT_NE(recording.find("\n# start save " + path("s.pks") + "\n"), std::string::npos)
      << recording;
  std::vector<ScriptedByte> from_moment;
  for (const ScriptedByte& b : load_key_script(demo).bytes) {
    if (b.stamp >= moment) from_moment.push_back(b);
  }
  ASSERT_FALSE(from_moment.empty());
  EXPECT_EQ(parse_key_script(recording, "rec.keys"), from_moment);
  EXPECT_EQ(
      game({"--load", path("s.pks"), "--keys", path("rec.keys"), "--trace", path("again.jsonl")}),
      status);
  EXPECT_EQ(read_file(folder / "again.jsonl"), read_file(folder / "first.jsonl"));
}

}  // namespace
}  // namespace vpc
