// Save files: a run saved at any moment and loaded into a fresh machine goes on exactly as the
// run that never stopped; the file is small, and a bad one is refused in one line.
#include "recorders/save_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "state_runs.h"
#include "support/temp_folder.h"

namespace vpc {
namespace {

// The movie a --until T --save run writes: the bytes queued before T.
std::vector<StampedByte> movie_before(const std::vector<StampedByte>& movie, Ticks t) {
  std::vector<StampedByte> before;
  for (const StampedByte& b : movie) {
    if (b.stamp < t) before.push_back(b);
  }
  return before;
}

// Saves at every step-th refresh through the file's bytes, loads each into a fresh machine with
// the same script, and compares everything from the save's moment on.
void check_loads_go_on_exactly(const std::string& script_text, int64_t step) {
  const std::vector<ScriptedByte> script = parse_key_script(script_text, "script");
  const Ticks until = 25 * 1000 * kTicksPerMs;
  Host plain_host;
  EventLog plain_log;
  const Outcome plain = play(script, until, plain_host, plain_log);
  const Ticks end = std::stoll(plain.lines.back());
  int loaded = 0;
  for (int64_t refresh = 0; refresh_time(refresh) <= end; refresh += step) {
    const Ticks moment = refresh_time(refresh);
    const SaveFile saved{"1.0", {}, moment, 0, movie_before(plain.movie, moment)};
    const SaveFile save = decode_save_file(encode_save_file(saved), "save");
    Host host;
    EventLog log;
    const Outcome back = play(script, until, host, log, &save.movie, save.time);
    ASSERT_EQ(back.status, plain.status) << "saved at refresh " << refresh;
    ASSERT_EQ(back.lines, lines_from(plain.lines, moment)) << "saved at refresh " << refresh;
    ASSERT_EQ(back.movie, plain.movie) << "saved at refresh " << refresh;
    ++loaded;
  }
  EXPECT_GT(loaded, 10);
}

TEST(SaveFiles, TheDemoLoadedFromEveryTenthRefreshGoesOnExactly) {
  check_loads_go_on_exactly(demo_script(), 10);
}

TEST(SaveFiles, RandomGamesLoadedFromAnyMomentGoOnExactly) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    check_loads_go_on_exactly(random_script(seed), 97);
  }
}

// A moment inside a wait, not on a refresh: the replay goes live in the middle of it.
TEST(SaveFiles, AMomentBetweenRefreshesGoesOnExactly) {
  const std::vector<ScriptedByte> script = parse_key_script(demo_script(), "demo");
  const Ticks until = 20 * 1000 * kTicksPerMs;
  Host plain_host;
  EventLog plain_log;
  const Outcome plain = play(script, until, plain_host, plain_log);
  for (const Ticks moment :
       {Ticks{7003 * kTicksPerMs + 12345}, Ticks{1}, Ticks{600 * kTicksPerMs}}) {
    const std::vector<StampedByte> movie = movie_before(plain.movie, moment);
    Host host;
    EventLog log;
    const Outcome back = play(script, until, host, log, &movie, moment);
    EXPECT_EQ(back.lines, lines_from(plain.lines, moment)) << moment;
  }
}

// Half an hour of steady play: a key every 150 ms.
TEST(SaveFiles, HalfAnHourOfPlayFitsInAFewKilobytes) {
  SaveFile save{"1.0", {}, Ticks{30} * 60 * 1000 * kTicksPerMs, 3, {}};
  for (Ticks t = 0; t < save.time; t += 150 * kTicksPerMs + 17) save.movie.push_back({t, 0x4D});
  const std::vector<uint8_t> bytes = encode_save_file(save);
  EXPECT_LT(bytes.size(), 100u * 1024);
  const SaveFile back = decode_save_file(bytes, "save");
  EXPECT_EQ(back.movie, save.movie);
  EXPECT_EQ(back.time, save.time);
  EXPECT_EQ(back.rerecords, 3u);
  EXPECT_EQ(back.program_version, "1.0");
}

// Every way a file can be wrong gives one line naming the file and loads nothing.
TEST(SaveFiles, ABadFileIsRefusedInOneLine) {
  const pk_test::TempFolder folder("save");
  const Digest data{1, 2, 3};
  SaveFile save{"1.0", data, 5000 * kTicksPerMs, 0, {{100, 0x1C}, {200, 0x9C}}};
  const std::vector<uint8_t> good = encode_save_file(save);
  const auto write = [&](const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return folder / name;
  };
  const auto refusal = [&](const std::filesystem::path& path, const std::string& version,
                           const Digest& digest) -> std::string {
    try {
      read_save_file(path, version, digest);
    } catch (const SaveFileError& fault) {
      return fault.what();
    }
    return "";
  };
  EXPECT_EQ(refusal(write("good", good), "1.0", data), "");
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string version;
    Digest digest;
    std::string says;
  };
  std::vector<Case> cases = {
      {"empty", {}, "1.0", data, "not a save file"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "1.0", data, "not a save file"},
      {"another version", good, "1.1", data, "saved by version 1.0, this is 1.1"},
      {"other data", good, "1.0", Digest{9}, "saved with other data files"},
  };
  for (size_t cut = 8; cut < good.size(); ++cut)
    cases.push_back(
        {"cut at " + std::to_string(cut), {good.begin(), good.begin() + cut}, "1.0", data, ""});
  for (size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= 0x10;
    cases.push_back({"flipped at " + std::to_string(at), flipped, "1.0", data, ""});
  }
  for (const Case& c : cases) {
    const std::string said = refusal(write("case", c.bytes), c.version, c.digest);
    EXPECT_NE(said, "") << c.name;
    EXPECT_EQ(said.find('\n'), std::string::npos) << c.name;
    EXPECT_EQ(said.rfind((folder / "case").string() + ": ", 0), 0u) << c.name << ": " << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
  }
  std::filesystem::create_directory(folder / "a folder");
  EXPECT_NE(refusal(folder / "a folder", "1.0", data).find("not a regular file"),
            std::string::npos);
  ASSERT_EQ(::mkfifo((folder / "a fifo").c_str(), 0600), 0);
  EXPECT_NE(refusal(folder / "a fifo", "1.0", data).find("not a regular file"), std::string::npos);
  EXPECT_NE(refusal(folder / "missing", "1.0", data).find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace vpc
