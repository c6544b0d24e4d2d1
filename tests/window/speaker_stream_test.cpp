// The pulled speaker stream against a simulated sound device: the queue keeps its lead, a port
// write comes out exactly as the renderer makes it, in slow motion stretched without drift, a
// device that runs fast or slow is followed in silence only, and a device left without samples
// is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "machine/hardware.h"
#include "sample_ring.h"
#include "sdl_audio.h"
#include "sound/speaker_renderer.h"
#include "sound_runs.h"
#include "sound_stretch.h"
#include "speaker_stream.h"

namespace vpc {
namespace {

using Clock = SpeakerStream::Clock;
using std::chrono::nanoseconds;

TEST(SampleRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  SampleRing ring(8);
  std::vector<int16_t> out(8);
  EXPECT_EQ(ring.push(std::vector<int16_t>{1, 2, 3, 4, 5, 6}), 6u);
  EXPECT_EQ(ring.pull(std::span(out).first(4)), 4u);
  EXPECT_EQ(ring.push(std::vector<int16_t>{7, 8, 9, 10, 11, 12, 13}), 6u);  // two were waiting
  EXPECT_EQ(ring.size(), 8u);
  EXPECT_EQ(ring.pull(out), 8u);
  EXPECT_EQ(out, (std::vector<int16_t>{5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(ring.pull(out), 0u);
}

// A short tone every 150 ms from 100 ms on: sound and silence in turn.
struct Tones {
  void write(SpeakerStream& stream, SpeakerRenderer& reference, Ticks t, uint16_t port,
             uint8_t value) {
    stream.port_write(t, port, value);
    reference.port_write(t, port, value);
  }
  void up_to(SpeakerStream& stream, SpeakerRenderer& reference, Ticks until) {
    while (next < until) {
      const bool on = (next / (5 * kTicksPerMs)) % 2 == 0;  // on for 25 ms, off for 125
      if (on) {
        write(stream, reference, next, kPortPitControl, 0xB6);
        write(stream, reference, next, kPortPitChannel2, 0xA9);
        write(stream, reference, next, kPortPitChannel2, 0x04);  // about 1000 Hz
        write(stream, reference, next, kPortSpeakerControl, 0x03);
        next += 25 * kTicksPerMs;
      } else {
        write(stream, reference, next, kPortSpeakerControl, 0x00);
        next += 125 * kTicksPerMs;
      }
    }
  }
  Ticks next = 100 * kTicksPerMs;
};

struct StreamRun {
  std::vector<int16_t> heard;
  std::vector<int16_t> expected;
  SpeakerStream::Counts counts;
};

using Speed = int (*)(int64_t refresh);

// `seconds` of a game paced to the wall clock, with a device that takes kAudioDeviceSamples at a
// time (the window's device buffer) at `device_rate` samples a wall second; the game queues `late`
// after each refresh falls due. `speed` gives the pace of the emulated clock up to each refresh
// (full speed when null); the sound expected is the renderer's, stretched to it.
StreamRun simulate(double device_rate, double seconds, nanoseconds late = nanoseconds{2'000'000},
                   Speed speed = nullptr) {
  SpeakerStream stream;
  SpeakerRenderer reference;
  SoundStretch stretch;
  std::vector<int16_t> chunk;
  Tones tones;
  const Clock::time_point start{};
  const auto wall = [&](double s) { return start + nanoseconds{static_cast<int64_t>(s * 1e9)}; };
  StreamRun run;
  std::vector<int16_t> pull(kAudioDeviceSamples);
  double next_pull = 0.0;
  double last_due = 0.0;
  for (int64_t k = 1; refresh_time(k) < static_cast<Ticks>(seconds * kTicksPerSecond); ++k) {
    const int percent = speed ? speed(k) : 100;
    stream.set_speed(percent);
    stretch.set_speed(percent);
    const double due = last_due + static_cast<double>(refresh_time(k) - refresh_time(k - 1)) /
                                      kTicksPerSecond * 100 / percent;
    const double queued_at = last_due + static_cast<double>(late.count()) / 1e9;
    last_due = due;
    // The device pulls whenever its time comes before the game queues again.
    while (next_pull < queued_at) {
      stream.pull(pull, wall(next_pull));
      run.heard.insert(run.heard.end(), pull.begin(), pull.end());
      next_pull += kAudioDeviceSamples / device_rate;
    }
    tones.up_to(stream, reference, refresh_time(k));
    stream.feed(refresh_time(k), wall(due), wall(queued_at));
    chunk.clear();
    reference.render_until(refresh_time(k), chunk);
    stretch.stretch(chunk, run.expected);
  }
  run.counts = stream.counts();
  // The device plays on until the queue is empty; the reference stops where the game did.
  for (int i = 0; i < 20; ++i) {
    stream.pull(pull, wall(next_pull));
    run.heard.insert(run.heard.end(), pull.begin(), pull.end());
    next_pull += kAudioDeviceSamples / device_rate;
  }
  return run;
}

TEST(SpeakerStream, ADeviceAtTheTrueRateHearsEverySampleAfterOneFixedLead) {
  const StreamRun run = simulate(48000.0, 5.0);
  EXPECT_EQ(run.counts.underruns, 0u);
  EXPECT_EQ(run.counts.silence_dropped, 0u);
  EXPECT_EQ(run.counts.overflowed, 0u);
  // The device hears sample n at wall time n / 48000, when the game's sample n falls due: the
  // offset is the lead, and it never changes.
  const long offset = testing::sound_offset(run.expected, run.heard);
  EXPECT_NEAR(offset, SpeakerStream::kLeadSamples, kAudioDeviceSamples);
  EXPECT_EQ(testing::compare_sound(run.expected, run.heard, offset, 0), "");
}

TEST(SpeakerStream, ADeviceRunningFastOrSlowIsFollowedInSilenceOnly) {
  struct Case {
    double rate;
    bool fast;
  };
  for (const Case c : {Case{48960.0, true}, Case{47040.0, false}}) {
    SCOPED_TRACE(c.rate);
    const StreamRun run = simulate(c.rate, 10.0);
    EXPECT_EQ(run.counts.underruns, 0u);
    EXPECT_EQ(run.counts.overflowed, 0u);
    // 2% of 10 s is about 9600 samples to add or drop; each stretch of sound is intact.
    if (c.fast) {
      EXPECT_GT(run.counts.silence_added, 8000u);
      EXPECT_EQ(run.counts.silence_dropped, 0u);
    } else {
      EXPECT_GT(run.counts.silence_dropped, 8000u);
    }
    EXPECT_EQ(testing::compare_sound(run.expected, run.heard,
                                     testing::sound_offset(run.expected, run.heard), 48 * 250),
              "");
  }
}

TEST(SpeakerStream, InSlowMotionTheDeviceHearsTheStretchedSoundWithoutDrift) {
  struct Case {
    const char* what;
    Speed speed;
  };
  const Case cases[] = {
      {"a quarter", [](int64_t) { return 25; }},
      {"a half", [](int64_t) { return 50; }},
      {"three quarters", [](int64_t) { return 75; }},
      // A change every 13 refreshes, inside tones and silences alike.
      {"changing",
       [](int64_t k) {
         return std::array{100, 50, 25, 75}[k / 13 % 4];
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StreamRun run = simulate(48000.0, 3.0, nanoseconds{2'000'000}, c.speed);
    EXPECT_EQ(run.counts.underruns, 0u);
    EXPECT_EQ(run.counts.overflowed, 0u);
    // Nothing added past the lead of the start, nothing dropped: the queue keeps its lead.
    EXPECT_EQ(run.counts.silence_dropped, 0u);
    EXPECT_LE(run.counts.silence_added, static_cast<uint64_t>(SpeakerStream::kLeadSamples));
    const long offset = testing::sound_offset(run.expected, run.heard);
    EXPECT_NEAR(offset, SpeakerStream::kLeadSamples, kAudioDeviceSamples);
    EXPECT_EQ(testing::compare_sound(run.expected, run.heard, offset, 0), "");
  }
}

TEST(SpeakerStream, AGameThatQueuesTooLateLeavesTheDeviceShort) {
  // Queueing 15 ms after each refresh falls due leaves less than the lead in hand.
  const StreamRun run = simulate(48000.0, 2.0, nanoseconds{15'000'000});
  EXPECT_GT(run.counts.underruns, 0u);
}

TEST(SpeakerStream, ARestInSilenceIsNoDropoutAndTheQueueRecoversAfterIt) {
  SpeakerStream stream;
  const auto wall = [](double s) { return Clock::time_point{} + nanoseconds{int64_t(s * 1e9)}; };
  const double pull_period = kAudioDeviceSamples / 48000.0;
  std::vector<int16_t> pull(kAudioDeviceSamples);
  double next_pull = 0.0;
  stream.feed(refresh_time(1), wall(1.0 / 70), wall(0.0));
  ASSERT_TRUE(stream.silent());
  stream.rest();
  // The game rests 100 ms, then runs the refreshes due meanwhile at once and goes on paced.
  for (; next_pull < 0.1; next_pull += pull_period) stream.pull(pull, wall(next_pull));
  EXPECT_EQ(stream.counts().underruns, 0u) << "running dry while the game rests";
  for (int64_t k = 2; k < 70; ++k) {
    const double due = static_cast<double>(refresh_time(k)) / kTicksPerSecond;
    const double now = std::max(0.1, due - 1.0 / 70 + 0.002);
    for (; next_pull < now; next_pull += pull_period) stream.pull(pull, wall(next_pull));
    stream.feed(refresh_time(k), wall(due), wall(now));
  }
  EXPECT_EQ(stream.counts().underruns, 0u) << "the queue did not get its lead back";
  EXPECT_GT(stream.counts().silence_added, 0u);
}

}  // namespace
}  // namespace vpc
