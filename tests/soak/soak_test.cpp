// The soak: one headless run of more than 40,000 game frames (35 minutes of emulated time) fed
// random keys and random scan-code bytes, with its sound written as WAV, while the process's
// resident memory is sampled: it must stay flat from start to end. Under the sanitizer build
// ASan and UBSan watch the whole run, and LeakSanitizer its end; the resident set is not looked
// at there, since ASan's allocator goes on taking fresh memory for the first seconds of a run
// (5 to 10 MiB, the same for a run four times as long) and says nothing of the game's own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/address_sanitizer.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRunMs = 2100000;
constexpr int kFrameDelayMs = 50;

// Mostly attacks, so that the knight lives long, between random named keys and random bytes.
// Esc (0x01) and the right arrow's code (0x4D, which walks him out of the stage) are left out
// of the random bytes, so the run lasts; their break codes are left out with them.
std::string random_script(unsigned seed) {
  std::mt19937 random(seed);
  const auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const char* keys[] = {"left", "space", "g", "enter", "up", "down", "a", "z", "alt"};
  std::ostringstream script;
  script << "500 down enter\n560 up enter\n";
  std::set<std::string> held;
  for (int t = 1000; t < kRunMs;) {
    t += between(20, 120);
    const int choice = between(0, 9);
    if (choice < 5) {
      script << t << " down alt\n" << t + 30 << " up alt\n";
      t += 30;
    } else if (choice < 6) {
      const int byte = between(0, 255);
      if ((byte & 0x7F) == 0x01 || (byte & 0x7F) == 0x4D) continue;
      script << t << ' ' << std::hex << byte << std::dec << '\n';
    } else {
      const std::string key = keys[between(0, 8)];
      const bool down = held.insert(key).second;
      if (!down) held.erase(key);
      script << t << (down ? " down " : " up ") << key << '\n';
    }
  }
  return script.str();
}

// The resident set of a process, in KiB (0 once it is gone).
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST(Soak, FortyThousandFramesOfRandomKeysInFlatMemory) {
  const pk_test::TempFolder folder("soak");
  std::ofstream(folder / "soak.keys") << random_script(1);
  // The WAV goes into a pipe that the test reads, so its 200 MB take no disk.
  const fs::path wav = folder / "sound.wav";
  ASSERT_EQ(::mkfifo(wav.c_str(), 0600), 0);
  // A small ASan quarantine keeps the run's memory small beside the other tests.
  ::setenv("ASAN_OPTIONS", "detect_leaks=1:quarantine_size_mb=1", 1);
  pk_test::Child child(
      {pk_test::test_env("PK_BINARY"), "--headless", "--data", pk_test::test_env("PK_DATA_DIR"),
       "--keys", (folder / "soak.keys").string(), "--wav", wav.string(), "--trace",
       (folder / "trace.jsonl").string(), "--until", std::to_string(kRunMs)},
      folder / "output.txt");
  uint64_t wav_bytes = 0;
  std::thread reader([&] {
    std::ifstream in(wav, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      wav_bytes += static_cast<uint64_t>(in.gcount());
  });
  std::vector<long> samples;
  while (child.running()) {
    const long kib = resident_kib(child.pid());
    if (kib > 0) samples.push_back(kib);
    // Often enough that the first tenth of a run of a few tenths of a second (its silences are
    // rendered at once) is after start-up.
    std::this_thread::sleep_for(2ms);
  }
  reader.join();
  const pk_test::ChildEnd end = child.wait_for(1s);

  std::ifstream output(folder / "output.txt");
  const std::string said{std::istreambuf_iterator<char>(output), {}};
  EXPECT_EQ(end.status, 3) << said;
  EXPECT_EQ(said, "");
  std::ifstream trace(folder / "trace.jsonl");
  int frames = 0;
  for (std::string line; std::getline(trace, line);)
    if (line.find("\"ev\":\"wait\",\"ms\":" + std::to_string(kFrameDelayMs) + "}") !=
        std::string::npos)
      ++frames;
  EXPECT_GE(frames, 40000);
  EXPECT_EQ(wav_bytes, 44u + 2u * 48000u * (kRunMs / 1000u)) << "every sample of the run";

  // Flat: the largest resident set of the last half is within 4 MiB of the first tenth's.
  ASSERT_GE(samples.size(), 50u) << "too few samples of a run this long";
  const size_t tenth = samples.size() / 10;
  const long early = *std::max_element(samples.begin(), samples.begin() + static_cast<long>(tenth));
  const long late =
      *std::max_element(samples.begin() + static_cast<long>(samples.size() / 2), samples.end());
  RecordProperty("frames", frames);
  RecordProperty("resident_kib_first_tenth", static_cast<int>(early));
  RecordProperty("resident_kib_last_half", static_cast<int>(late));
  std::cout << "soak: " << frames << " frames, resident " << early << " KiB in the first tenth, "
            << late << " KiB at most in the last half, " << samples.size() << " samples\n";
  if (!pk_test::kAddressSanitizer) {
    EXPECT_LE(late - early, 4 * 1024);
  }
}

}  // namespace
