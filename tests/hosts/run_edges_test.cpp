// The real binary at the edges of a run: stop signals, a full disk and a long silence. Every
// output must be finished and honest however the run ends.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cstdint>
#include <thread>

#include "recorders/key_script.h"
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
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  }
  ~TraceInAPipe() {
    if (fd_ >= 0) ::close(fd_);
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

TEST_F(RunEdges, AStopSignalFinishesEveryOutputAndEndsWith128PlusItsNumber) {
  struct Case {
    int signal_number;
    const char* name;
  };
  for (const Case c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}, Case{SIGHUP, "SIGHUP"}}) {
    SCOPED_TRACE(c.name);
    const fs::path run = folder / c.name;
    fs::create_directory(run);
    TraceInAPipe trace(run / "trace");
    Child child(game({"--keys", demo, "--trace", (run / "trace").string(), "--wav",
                      (run / "sound.wav").string(), "--record", (run / "keys.txt").string()}),
                run / "output.txt");
    ASSERT_TRUE(trace.wait_until_full(20s)) << read_file(run / "output.txt");
    child.send(c.signal_number);
    const std::string text = trace.drain();
    const ChildEnd end = child.wait_for(60s);
    EXPECT_EQ(end.status, 128 + c.signal_number);
    EXPECT_EQ(read_file(run / "output.txt"),
              std::string("palette-knight: stopped by ") + c.name + "\n");
    const std::string exit_line = last_line(text);
    EXPECT_NE(
        exit_line.find("\"ev\":\"exit\",\"status\":" + std::to_string(128 + c.signal_number) + "}"),
        std::string::npos)
        << exit_line;
    EXPECT_EQ(exit_line.find("{\"t\":0,"), std::string::npos) << "stopped mid-run, not at start";
    expect_whole_wav(run / "sound.wav");
    EXPECT_GT(fs::file_size(run / "sound.wav"), 44u);
    // The recording holds every byte of the script, queued at start.
    EXPECT_EQ(parse_key_script(read_file(run / "keys.txt"), "keys.txt"), load_key_script(demo));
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

// A full disk, made by a limit on the size of each file: the run ends with status 5 and a
// message naming the file, and no cut-off picture is left behind.
TEST_F(RunEdges, AFullDiskEndsTheRunWithItsOwnStatusAndLeavesNoCutOffPicture) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* file;
  };
  const fs::path shots = folder / "shots";
  const Case cases[] = {
      {"capture", {"--capture", shots.string()}, "000000-00000000.png"},
      {"trace", {"--trace", (folder / "trace.jsonl").string()}, "trace.jsonl"},
      {"wav", {"--wav", (folder / "sound.wav").string()}, "sound.wav"},
      {"record", {"--record", (folder / "keys.txt").string()}, "keys.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--keys", demo});
    Child child(game(args), folder / "output.txt", {/*file_bytes=*/200, RLIM_INFINITY});
    const ChildEnd end = child.wait_for(60s);
    EXPECT_EQ(end.status, 5);
    const std::string output = read_file(folder / "output.txt");
    EXPECT_NE(output.find(std::string(c.file) + ": cannot write (File too large)\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.rfind("palette-knight: ", 0), 0u) << output;
  }
  ASSERT_TRUE(fs::is_directory(shots));
  EXPECT_TRUE(fs::is_empty(shots)) << "a cut-off picture or its temporary file was left";
}

// 600 s of silence at the title, written with the heap held to 64 MiB: the samples are written
// as they come, so the silence costs no memory (it once took 115 MB in one piece).
TEST_F(RunEdges, ALongSilenceIsWrittenInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more than the limit";
#endif
#endif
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
