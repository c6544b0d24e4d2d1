// The real binary at the edges of a run: stop signals, a reader that goes away, a kill, a full
// disk, little memory and a long silence. Every output must be finished and honest however the
// run ends.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "recorders/key_script.h"
#include "support/address_sanitizer.h"
#include "support/child_process.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pk_test::Child;
using pk_test::ChildEnd;
using pk_test::test_env;
using testing::read_file;

uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

std::string last_line(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// The WAV's header agrees with its length.
void expect_whole_wav(const fs::path& path) {
  const std::string wav = read_file(path);
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44) << "data bytes in the header";
  EXPECT_EQ(le32(wav, 4), wav.size() - 8) << "RIFF size in the header";
}

// The WAV of a run killed at any moment: its header counts all its sound but the last second
// at most, and never more than it holds.
void expect_wav_counted_but_its_last_second(const fs::path& path) {
  constexpr uint32_t kSecondBytes = 2 * 48000;
  const std::string wav = read_file(path);
  ASSERT_GE(wav.size(), 44u);
  const uint32_t counted = le32(wav, 40);
  EXPECT_GT(counted, 0u) << "the header was never written again";
  EXPECT_LE(counted, wav.size() - 44);
  EXPECT_LT(wav.size() - 44 - counted, kSecondBytes);
  EXPECT_EQ(le32(wav, 4), counted + 36) << "RIFF size in the header";
}

// Every line of the text is whole: it ends with a newline, and each JSON line with its brace.
void expect_whole_lines(const std::string& text, bool json) {
  if (text.empty()) return;
  EXPECT_EQ(text.back(), '\n') << "cut mid-line: ..."
                               << text.substr(text.size() - std::min<size_t>(text.size(), 40));
  if (!json) return;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    EXPECT_TRUE(line.rfind("{\"t\":", 0) == 0 && line.back() == '}') << line;
  }
}

class RunEdges : public ::testing::Test {
 protected:
  std::vector<std::string> game(std::vector<std::string> args) const {
    args.insert(args.begin(), {binary, "--headless", "--data", data});
    return args;
  }
  std::string binary = test_env("PK_BINARY");
  std::string data = test_env("PK_DATA_DIR");
  std::string demo = test_env("PK_SOURCE_DIR") + "/demos/demo.keys";
  testing::ScratchFolder folder;
};

// The demo's trace goes into a pipe that nobody reads, so the run blocks mid-game with its
// trace in the pipe: the signal comes at a known point, and draining the pipe lets it go on.
class TraceInAPipe {
 public:
  explicit TraceInAPipe(const fs::path& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    // Close-on-exec: the run must not hold a read end of its own.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~TraceInAPipe() { close(); }
  // The reader goes away: the writer's next write fails.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // True once the pipe holds more than half its capacity and stays so for 100 ms: its writer
  // waits for room.
  bool wait_until_full(std::chrono::milliseconds limit) const {
    const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int last = -1;
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
      int queued = 0;
      if (::ioctl(fd_, FIONREAD, &queued) != 0) return false;
      if (queued != last) {
        last = queued;
        since = std::chrono::steady_clock::now();
      } else if (queued > capacity / 2 && std::chrono::steady_clock::now() - since > 100ms) {
        return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  // Everything until the writer closes the pipe.
  std::string drain() {
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<size_t>(got));
    return text;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// The run is held mid-game by its trace in a full pipe, then ended: by a stop signal (every
// output finished, 128 + the signal), by the trace's reader going away (a failed write, 5, the
// other outputs finished) or by SIGKILL (nothing can be finished: the WAV's header, written
// again every second of sound, still counts all but the last second).
TEST_F(RunEdges, HoweverTheRunEndsEveryOutputIsFinishedOrHonest) {
  enum class End { kStopSignal, kReaderGone, kKilled };
  struct Case {
    const char* name;
    End end;
    int signal_number;
  };
  const Case cases[] = {
      {"SIGINT", End::kStopSignal, SIGINT}, {"SIGTERM", End::kStopSignal, SIGTERM},
      {"SIGHUP", End::kStopSignal, SIGHUP}, {"SIGPIPE", End::kReaderGone, 0},
      {"SIGKILL", End::kKilled, SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path run = folder / c.name;
    fs::create_directory(run);
    TraceInAPipe trace(run / "trace");
    Child child(game({"--keys", demo, "--trace", (run / "trace").string(), "--wav",
                      (run / "sound.wav").string(), "--record", (run / "keys.txt").string()}),
                run / "output.txt");
    ASSERT_TRUE(trace.wait_until_full(20s)) << read_file(run / "output.txt");
    std::string text;
    if (c.end == End::kReaderGone) {
      trace.close();
    } else {
      child.send(c.signal_number);
      if (c.end == End::kStopSignal) text = trace.drain();
    }
    const ChildEnd end = child.wait_for(60s);
    if (c.end == End::kKilled) {
      EXPECT_EQ(end.signal, SIGKILL);
      expect_wav_counted_but_its_last_second(run / "sound.wav");
      continue;
    }
    expect_whole_wav(run / "sound.wav");
    EXPECT_GT(fs::file_size(run / "sound.wav"), 44u);
    // The recording holds every byte of the script, queued at start.
    EXPECT_EQ(parse_key_script(read_file(run / "keys.txt"), "keys.txt"),
              load_key_script(demo).bytes);
    if (c.end == End::kReaderGone) {
      EXPECT_EQ(end.status, 5);
      EXPECT_EQ(read_file(run / "output.txt"),
                "palette-knight: " + (run / "trace").string() + ": cannot write (Broken pipe)\n");
      continue;
    }
    EXPECT_EQ(end.status, 128 + c.signal_number);
    EXPECT_EQ(read_file(run / "output.txt"),
              std::string("palette-knight: stopped by ") + c.name + "\n");
    const std::string exit_line = last_line(text);
    EXPECT_NE(
        exit_line.find("\"ev\":\"exit\",\"status\":" + std::to_string(128 + c.signal_number) + "}"),
        std::string::npos)
        << exit_line;
    EXPECT_EQ(exit_line.find("{\"t\":0,"), std::string::npos) << "stopped mid-run, not at start";
  }
}

// The run is blocked in a write and cannot reach a safe point: the second signal ends it.
TEST_F(RunEdges, ASecondSignalEndsTheProcessAtOnce) {
  TraceInAPipe trace(folder / "trace");
  Child child(game({"--keys", demo, "--trace", (folder / "trace").string()}),
              folder / "output.txt");
  ASSERT_TRUE(trace.wait_until_full(20s));
  child.send(SIGTERM);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(child.running()) << "the first signal waits for a safe point";
  child.send(SIGTERM);
  const ChildEnd end = child.wait_for(10s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.signal, SIGTERM);
}

// A full disk, made by a limit on the size of each file: the run ends with status 5 and one
// line naming the file, and what the file kept is whole: lines, a WAV its header counts, and no
// picture cut off or left empty (nor its temporary file).
TEST_F(RunEdges, AFullDiskEndsTheRunWithItsOwnStatusAndLeavesOnlyWholeOutput) {
  enum class Kept { kNoPicture, kWholeJsonLines, kWholeLines, kWholeWav };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;
    rlim_t file_bytes;
    Kept kept;
  };
  const fs::path shots = folder / "shots";
  const Case cases[] = {
      {"capture", {"--capture", shots.string()}, "000000-00000000.png", 200, Kept::kNoPicture},
      {"trace",
       {"--trace", (folder / "trace.jsonl").string()},
       "trace.jsonl",
       10000,
       Kept::kWholeJsonLines},
      {"wav", {"--wav", (folder / "sound.wav").string()}, "sound.wav", 500000, Kept::kWholeWav},
      {"record", {"--record", (folder / "keys.txt").string()}, "keys.txt", 200, Kept::kWholeLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--keys", demo});
    Child child(game(args), folder / "output.txt", {c.file_bytes, RLIM_INFINITY});
    const ChildEnd end = child.wait_for(60s);
    EXPECT_EQ(end.status, 5);
    const std::string output = read_file(folder / "output.txt");
    EXPECT_EQ(output, "palette-knight: " +
                          (c.kept == Kept::kNoPicture ? shots / c.file : folder / c.file).string() +
                          ": cannot write (File too large)\n");
    switch (c.kept) {
      case Kept::kNoPicture:
        ASSERT_TRUE(fs::is_directory(shots));
        EXPECT_TRUE(fs::is_empty(shots)) << "a cut-off picture or its temporary file was left";
        break;
      case Kept::kWholeJsonLines:
      case Kept::kWholeLines: {
        const std::string text = read_file(folder / c.file);
        EXPECT_GT(text.size(), c.file_bytes / 2) << "the lines before the full disk were kept";
        expect_whole_lines(text, c.kept == Kept::kWholeJsonLines);
        break;
      }
      case Kept::kWholeWav:
        expect_whole_wav(folder / c.file);
        EXPECT_GT(fs::file_size(folder / c.file), c.file_bytes / 2);
        break;
    }
  }
}

// Little memory, in a few amounts (where it runs out depends on how many worker threads could
// start): a run that runs out says so once (in the terms of the picture that needed it, or as
// the run's own fault), ends with status 1 and leaves no cut-off picture; a run that does not
// is complete.
TEST_F(RunEdges, RunningOutOfMemoryIsSaidOnceAsSuch) {
  if (pk_test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
  int ran_out = 0;
  for (const rlim_t mib : {1, 9, 12, 20}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    const fs::path run = folder / std::to_string(mib);
    fs::create_directory(run);
    Child child(game({"--keys", demo, "--capture", (run / "shots").string(), "--trace",
                      (run / "trace.jsonl").string()}),
                run / "output.txt", {RLIM_INFINITY, mib << 20});
    const ChildEnd end = child.wait_for(60s);
    const std::string output = read_file(run / "output.txt");
    const std::string exit_line = last_line(read_file(run / "trace.jsonl"));
    std::error_code no_folder;
    for (const auto& entry : fs::directory_iterator(run / "shots", no_folder)) {
      EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
      EXPECT_GT(fs::file_size(entry.path()), 0u) << entry.path();
    }
    if (end.status == 0) {
      EXPECT_EQ(output, "");
      continue;
    }
    ++ran_out;
    EXPECT_EQ(end.status, 1);
    // One line: a picture's "NAME: cannot write (out of memory)", or the run's own "out of
    // memory" where another allocation was the one that failed.
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    const std::string picture_fault = ": cannot write (out of memory)\n";
    EXPECT_TRUE(output == "palette-knight: out of memory\n" ||
                (output.rfind("palette-knight: ", 0) == 0 && output.size() > picture_fault.size() &&
                 output.compare(output.size() - picture_fault.size(), picture_fault.size(),
                                picture_fault) == 0))
        << output;
    // Once the run has begun its trace ends on its exit record.
    if (!exit_line.empty()) {
      EXPECT_NE(exit_line.find("\"ev\":\"exit\",\"status\":1}"), std::string::npos) << exit_line;
    }
  }
  EXPECT_GT(ran_out, 0) << "no amount ran out: the test shows nothing";
}

// A capture folder that holds the pictures of another run is refused before anything runs:
// the new pictures would mix with the old ones past the new run's last number.
TEST_F(RunEdges, ACaptureFolderHoldingAnotherRunsPicturesIsRefused) {
  const fs::path shots = folder / "shots";
  fs::create_directory(shots);
  testing::write_file(shots / "000000-00000000.png", "old");
  testing::write_file(shots / "000001-00000014.png", "old");
  Child child(game({"--keys", demo, "--capture", shots.string(), "--trace",
                    (folder / "trace.jsonl").string()}),
              folder / "output.txt");
  const ChildEnd end = child.wait_for(60s);
  EXPECT_EQ(end.status, 2);
  const std::string output = read_file(folder / "output.txt");
  EXPECT_EQ(output.rfind("palette-knight: ", 0), 0u) << output;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  const std::string told =
      shots.string() + ": holds 2 pictures of another capture; use an empty folder\n";
  EXPECT_NE(output.find(told), std::string::npos) << output;
  EXPECT_EQ(read_file(shots / "000000-00000000.png"), "old");
  EXPECT_FALSE(fs::exists(folder / "trace.jsonl")) << "nothing runs";
}

// 600 s of silence at the title, written with the heap held to 64 MiB: the samples are written
// as they come, so the silence costs no memory (it once took 115 MB in one piece).
TEST_F(RunEdges, ALongSilenceIsWrittenInBoundedMemory) {
  if (pk_test::kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
  testing::write_file(folder / "keys.txt", "700000 down enter\n");
  Child child(game({"--keys", (folder / "keys.txt").string(), "--wav",
                    (folder / "sound.wav").string(), "--until", "600000"}),
              folder / "output.txt", {RLIM_INFINITY, rlim_t{64} << 20});
  const ChildEnd end = child.wait_for(120s);
  EXPECT_EQ(end.status, 3) << read_file(folder / "output.txt");
  expect_whole_wav(folder / "sound.wav");
  EXPECT_GE(fs::file_size(folder / "sound.wav"), 44u + 2u * 48000u * 600u);
}

}  // namespace
}  // namespace vpc
