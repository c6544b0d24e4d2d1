// The window's sound as a listener gets it, through SDL's disk audio driver: how long after a
// port write falls due on the wall clock its sound reaches the device, and whether every
// stretch of sound arrives whole. The real window host runs a program of its own that starts a
// 20 ms tone every 200 ms; the program notes the wall time each write falls due, a thread
// notes when the driver's file grows past each sample, and a WAV writer on the same machine
// renders what a headless run would have written.
//
// The driver writes each pull of the device (512 samples) through a stdio buffer of 4096 bytes,
// which reaches the file when the next pull's samples arrive: a growth of the file to n samples
// happens when the pull beginning at sample n is handed over, and the pull holding sample i was
// handed over (n - i) / 512 pulls of 512 / 48000 s earlier.
//
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=DIR/heard.raw window_sound_latency SECONDS DIR
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "machine/machine.h"
#include "machine/services.h"
#include "recorders/wav_writer.h"
#include "window/window_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kToneEveryMs = 200;  // 14 refreshes: each tone starts 1 ms after a refresh
constexpr int kToneMs = 20;
constexpr int kSampleRate = 48000;
constexpr int64_t kPullSamples = 512;  // the window's device buffer

int seconds = 10;
std::vector<Clock::time_point> write_due;  // the wall time each tone's start falls due

void tones() {
  bios_video_interrupt(0x13);  // a picture that never changes: nothing to present
  wait_ms(kToneEveryMs - 1);
  for (int n = 1; n * kToneEveryMs < seconds * 1000; ++n) {
    wait_ms(1);  // to n * 200 ms, where a refresh is the next to be handled
    wait_ms(1);  // through it: the host has slept until n * 200 ms fell due
    // The clock is at n * 200 + 1 ms, due 1 ms after the refresh the host slept for.
    write_due.push_back(Clock::now() + std::chrono::milliseconds(1));
    start_tone(2000);
    wait_ms(kToneMs);
    stop_tone();
    wait_ms(kToneEveryMs - kToneMs - 2);
  }
}

std::vector<int16_t> read_samples(const std::filesystem::path& path, size_t skip_bytes) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples;
  for (size_t i = skip_bytes; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return samples;
}

// The first sample of each stretch of sound: loud after at least 50 ms of silence.
std::vector<size_t> onsets(const std::vector<int16_t>& samples) {
  std::vector<size_t> found;
  size_t quiet = kSampleRate;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 2000) {
      if (quiet > kSampleRate / 20) found.push_back(i);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_sound_latency SECONDS DIR (with SDL_AUDIODRIVER=disk)\n");
    return 2;
  }
  seconds = std::atoi(argv[1]);
  const std::filesystem::path dir = argv[2];
  const char* heard_file = std::getenv("SDL_DISKAUDIOFILE");
  if (heard_file == nullptr) {
    std::fprintf(stderr, "window_sound_latency: set SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
    return 2;
  }

  std::filesystem::remove(heard_file);  // the driver's file grows from nothing
  // When the driver's file grew, in samples.
  std::vector<std::pair<Clock::time_point, int64_t>> growth;
  std::mutex growth_mutex;
  std::atomic<bool> running{true};
  std::thread watcher([&] {
    int64_t last = -1;
    while (running.load()) {
      struct stat info {};
      if (stat(heard_file, &info) == 0 && info.st_size / 2 != last) {
        last = info.st_size / 2;
        const std::lock_guard lock(growth_mutex);
        growth.emplace_back(Clock::now(), last);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  int status = 0;
  {
    vpc::WindowOptions options;
    options.scale = 1;
    options.aspect = false;
    std::unique_ptr<vpc::Host> host = vpc::make_window_host(options);
    vpc::Machine machine(".", host.get());
    const std::unique_ptr<vpc::MachineObserver> wav = vpc::make_wav_writer(dir / "expected.wav");
    machine.add_observer(wav.get());
    status = vpc::run_program(machine, tones);
  }
  running = false;
  watcher.join();
  if (status != 0) return status;

  const std::vector<int16_t> heard = read_samples(heard_file, 0);
  const std::vector<int16_t> expected = read_samples(dir / "expected.wav", 44);
  const std::vector<size_t> heard_onsets = onsets(heard);
  const std::vector<size_t> expected_onsets = onsets(expected);
  std::vector<double> latencies;
  size_t damaged = 0;
  const size_t tone_samples = kSampleRate * (kToneMs + 30) / 1000;
  for (size_t n = 0; n < write_due.size() && n < heard_onsets.size(); ++n) {
    const size_t at = heard_onsets[n];
    // The first time the file held the onset sample.
    const auto reached = std::find_if(growth.begin(), growth.end(), [&](const auto& g) {
      return g.second > static_cast<int64_t>(at);
    });
    if (reached == growth.end()) break;
    const int64_t pulls = reached->second / kPullSamples - static_cast<int64_t>(at) / kPullSamples;
    const Clock::time_point handed =
        reached->first - std::chrono::microseconds(pulls * kPullSamples * 1'000'000 / kSampleRate);
    latencies.push_back(std::chrono::duration<double, std::milli>(handed - write_due[n]).count());
    if (n < expected_onsets.size()) {
      const size_t e = expected_onsets[n];
      const bool whole = at + tone_samples <= heard.size() && e + tone_samples <= expected.size() &&
                         std::equal(heard.begin() + static_cast<ptrdiff_t>(at),
                                    heard.begin() + static_cast<ptrdiff_t>(at + tone_samples),
                                    expected.begin() + static_cast<ptrdiff_t>(e));
      if (!whole) ++damaged;
    }
  }
  if (latencies.empty()) {
    std::fprintf(stderr, "window_sound_latency: no tone heard\n");
    return 1;
  }
  if (std::getenv("PK_LATENCY_EACH") != nullptr) {
    for (double l : latencies) std::printf("%.1f ", l);
    std::printf("\n");
  }
  std::vector<double> sorted = latencies;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double l : latencies) sum += l;
  std::printf(
      "sound: %zu tones of %zu heard in %d s; write-to-device latency min %.1f, mean %.1f, "
      "95%% %.1f, max %.1f ms; tones not sample-exact against the headless rendering: %zu\n",
      heard_onsets.size(), write_due.size(), seconds, sorted.front(),
      sum / static_cast<double>(sorted.size()), sorted[sorted.size() * 95 / 100], sorted.back(),
      damaged);
  return 0;
}
