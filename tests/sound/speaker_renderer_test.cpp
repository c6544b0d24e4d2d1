// The speaker renderer driven with the port writes of the speaker services: pitch, level,
// band-limiting of tones above hearing, the timer's phase rules and exact sample positioning.
#include <gtest/gtest.h>

#include <algorithm>

#include "sound/speaker_renderer.h"
#include "speaker_probe.h"

namespace {

using namespace sound_test;

struct PitchCase {
  uint16_t value;
  double length_ms;
};

class TonePitch : public testing::TestWithParam<PitchCase> {};

// The divisor is 1193181 / value (integer division): 1000 -> 1193, 16384 -> 72, 19 -> 62799.
TEST_P(TonePitch, SoundsTheTimersDividedClock) {
  const PitchCase c = GetParam();
  const auto samples = render_tone(c.value, c.length_ms, c.length_ms);
  const double expected = kPitHz / (1193181 / c.value);
  EXPECT_NEAR(frequency(between(samples, 100, c.length_ms - 10)), expected, expected * 2e-4);
}

INSTANTIATE_TEST_SUITE_P(Values, TonePitch,
                         testing::Values(PitchCase{1000, 600}, PitchCase{16384, 600},
                                         PitchCase{440, 600}, PitchCase{19, 2200}),
                         [](const auto& info) { return std::to_string(info.param.value); });

TEST(ToneShape, IsASquareAroundZeroAtAboutHalfScale) {
  const auto samples = render_tone(1000, 600, 600);
  const auto steady = between(samples, 50, 550);
  const double f = kPitHz / 1193;
  // A square's third harmonic is a third of its fundamental (the cone takes a little off).
  const double third = amplitude_at(steady, 3 * f) / amplitude_at(steady, f);
  EXPECT_GT(third, 0.27);
  EXPECT_LT(third, 0.36);
  EXPECT_LT(std::abs(mean(steady)), 5.0);
  EXPECT_GT(peak(steady), 0.35 * 32767);
  EXPECT_LT(peak(steady), 0.7 * 32767);
}

// The cone rests at zero and the tone swings either side of it, so a switch is a step of half
// the swing; the high-pass still settling over the first cycles adds about a tenth.
TEST(ToneShape, SwitchingOnAndOffClicksOnlyMildly) {
  const auto samples = render_tone(1000, 100, 150);
  EXPECT_LE(peak(samples), 1.2 * peak(between(samples, 40, 90)));
  EXPECT_LT(peak(between(samples, 120, 150)), 10.0);
}

class ToneAboveHearing : public testing::TestWithParam<int> {};

// Negative products arrive as 65536 + p: divisors 18 to 24, 49.7 to 66.3 kHz.
TEST_P(ToneAboveHearing, StaysFortyDecibelsBelowAnAudibleTone) {
  const auto value = static_cast<uint16_t>(GetParam());
  const double audible = rms(render_tone(1000, 500, 520));
  const double high = rms(render_tone(value, 500, 520));
  EXPECT_LT(decibels(high / audible), -40.0) << "divisor " << 1193181 / value;
}

INSTANTIATE_TEST_SUITE_P(NegativeProducts, ToneAboveHearing,
                         testing::Values(65536 - 1000, 65536 - 19, 65536 - 16256, 65536 - 4000,
                                         65536 - 8000),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(TimerPhase, ReloadingTheSameDivisorChangesNothing) {
  vpc::SpeakerRenderer plain, reloaded;
  SpeakerPorts plain_ports(plain), reloaded_ports(reloaded);
  plain_ports.start_tone(0, 1000);
  reloaded_ports.start_tone(0, 1000);
  for (double t = 10.3; t < 100; t += 7.7) reloaded_ports.load_divisor(ms(t), 1193);
  std::vector<int16_t> a, b;
  plain.render_until(ms(110), a);
  reloaded.render_until(ms(110), b);
  EXPECT_EQ(a, b);
}

TEST(TimerPhase, AControlWordRestartsTheWave) {
  vpc::SpeakerRenderer plain, restarted;
  SpeakerPorts plain_ports(plain), restarted_ports(restarted);
  plain_ports.start_tone(0, 1000);
  restarted_ports.start_tone(0, 1000);
  restarted.port_write(ms(10.3), 0x43, 0xB6);
  restarted_ports.load_divisor(ms(10.3), 1193);
  std::vector<int16_t> a, b;
  plain.render_until(ms(30), a);
  restarted.render_until(ms(30), b);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 480, b.begin()));
  EXPECT_NE(a, b);
}

// A new divisor without a control word takes over at the end of the running half-cycle: the
// sound first departs from the old tone's where the new tone's first short half-cycle ends.
TEST(TimerPhase, ANewDivisorWaitsForTheHalfCycleToEnd) {
  vpc::SpeakerRenderer plain, changed;
  SpeakerPorts plain_ports(plain), changed_ports(changed);
  plain_ports.start_tone(0, 1000);
  changed_ports.start_tone(0, 1000);
  const Ticks change = ms(50.01);
  changed_ports.start_tone(change, 2000);
  // The old wave (divisor 1193) starts on clock 1: high for 597 clocks, low for 596.
  const int64_t write_clock = (change * 1193181 + vpc::kTicksPerSecond - 1) / vpc::kTicksPerSecond;
  const int64_t into = (write_clock - 1) % 1193;
  const int64_t edge = write_clock - into + (into < 597 ? 597 : 1193);
  const int64_t first_new_edge = edge + 596 / 2;
  const int64_t first_affected = first_new_edge * vpc::kSampleRate / 1193181 + 1;
  std::vector<int16_t> a, b;
  plain.render_until(ms(300), a);
  changed.render_until(ms(300), b);
  const auto first_difference = std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
  EXPECT_GE(first_difference, first_affected);
  EXPECT_LE(first_difference, first_affected + 12);
  const double expected = kPitHz / (1193181 / 2000);
  EXPECT_NEAR(frequency(between(b, 100, 290)), expected, expected * 2e-4);
}

TEST(TimerModes, RateGeneratorSoundsItsPulses) {
  vpc::SpeakerRenderer renderer;
  renderer.port_write(0, 0x61, 3);
  renderer.port_write(0, 0x43, 0xB4);
  renderer.port_write(0, 0x42, 1193 & 0xFF);
  renderer.port_write(0, 0x42, 1193 >> 8);
  std::vector<int16_t> out;
  renderer.render_until(ms(500), out);
  EXPECT_NEAR(frequency(between(out, 100, 490)), kPitHz / 1193, 0.2);
}

TEST(TimerModes, TerminalCountRaisesTheOutputOnce) {
  vpc::SpeakerRenderer renderer;
  renderer.port_write(0, 0x61, 3);
  renderer.port_write(0, 0x43, 0xB0);  // mode 0: output low until the count runs out
  renderer.port_write(ms(50), 0x42, 11932 & 0xFF);
  renderer.port_write(ms(50), 0x42, 11932 >> 8);
  std::vector<int16_t> out;
  renderer.render_until(ms(100), out);
  const auto after = between(out, 50, 100);
  const auto top = std::max_element(after.begin(), after.end()) - after.begin();
  const double expected_ms = 11933 / kPitHz * 1000 + vpc::kSpeakerLatencySamples / 48.0;
  EXPECT_NEAR(static_cast<double>(top) / 48.0, expected_ms, 0.2);
  EXPECT_GT(peak(after), 0.5 * 32767);
  EXPECT_LT(peak(between(out, 80, 100)), 10.0);
}

TEST(TimerModes, GateLowHoldsTheOutputHigh) {
  vpc::SpeakerRenderer renderer;
  renderer.port_write(0, 0x43, 0xB6);
  renderer.port_write(0, 0x42, 1193 & 0xFF);
  renderer.port_write(0, 0x42, 1193 >> 8);
  renderer.port_write(0, 0x61, 2);  // speaker data on, gate off
  std::vector<int16_t> out;
  renderer.render_until(ms(100), out);
  EXPECT_LT(peak(between(out, 50, 100)), 10.0);
}

// Sample n lies at n / 48000 s: render_until(t) leaves exactly the samples before t appended,
// however the calls are cut.
TEST(SamplePositions, CountIsExactForAnyUntil) {
  const struct {
    Ticks until;
    size_t samples;
  } cases[] = {{0, 0},
               {1, 1},
               {1120, 1},
               {1121, 2},
               {vpc::kTicksPerSecond, 48000},
               {vpc::kTicksPerSecond + 1, 48001},
               {100 * vpc::kTicksPerSecond + 1, 100 * 48000 + 1}};
  for (const auto& c : cases) {
    vpc::SpeakerRenderer renderer;
    std::vector<int16_t> out;
    renderer.render_until(c.until, out);
    EXPECT_EQ(out.size(), c.samples) << c.until;
  }
}

TEST(SamplePositions, ChunkedRenderingMatchesOneCall) {
  // The chunked renderer is also rendered up to each write as it comes, as the WAV writer does.
  auto drive = [](vpc::SpeakerRenderer& r, std::vector<int16_t>* along) {
    SpeakerPorts ports(r);
    for (int k = 0; k < 200; ++k) {
      const Ticks on = ms(k * 50.0 + 0.37), off = ms(k * 50.0 + 1.37);
      if (along) r.render_until(on, *along);
      ports.start_tone(on, static_cast<uint16_t>(200 + k * 37));
      if (along) r.render_until(off, *along);
      ports.stop_tone(off);
    }
  };
  vpc::SpeakerRenderer whole, chunked;
  std::vector<int16_t> a, b;
  drive(whole, nullptr);
  whole.render_until(10 * vpc::kTicksPerSecond, a);
  drive(chunked, &b);
  for (int k = 1; k <= 700; ++k) chunked.render_until(vpc::refresh_time(k), b);
  ASSERT_EQ(a.size(), 480000u);
  EXPECT_EQ(a, b);
}

}  // namespace

// A renderer's bytes, taken in the middle of a tone with writes still queued past what it has
// rendered, go on in another renderer exactly as the original does.
TEST(SavedRenderer, RendersOnExactlyAsTheOriginal) {
  vpc::SpeakerRenderer original;
  SpeakerPorts ports(original);
  std::vector<int16_t> before;
  ports.start_tone(ms(3.1), 440);
  original.render_until(ms(20), before);
  ports.load_divisor(ms(25.3), 1193181 / 880);  // queued past the rendered horizon
  std::vector<uint8_t> bytes;
  original.save(bytes);

  const auto play_on = [](vpc::SpeakerRenderer& r) {
    SpeakerPorts on(r);
    std::vector<int16_t> out;
    r.render_until(ms(31), out);
    on.stop_tone(ms(40.7));
    r.render_until(ms(120), out);
    return out;
  };
  vpc::SpeakerRenderer other;
  SpeakerPorts(other).start_tone(ms(1), 1000);  // a state of its own, to be replaced
  std::vector<int16_t> ignored;
  other.render_until(ms(9), ignored);
  ASSERT_TRUE(other.restore(bytes));
  const std::vector<int16_t> expected = play_on(original);
  EXPECT_GT(peak(expected), 1000.0);
  EXPECT_EQ(play_on(other), expected);
}

// Bytes cut short or run long are refused whole, and the renderer goes on as it was.
TEST(SavedRenderer, RefusesBytesOfAnotherLength) {
  vpc::SpeakerRenderer saved;
  SpeakerPorts ports(saved);
  ports.start_tone(ms(2), 1000);
  ports.stop_tone(ms(50));  // both writes still queued
  std::vector<uint8_t> bytes;
  saved.save(bytes);
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  for (const size_t cut : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
    vpc::SpeakerRenderer r;
    EXPECT_FALSE(r.restore(std::span(bytes).first(cut))) << cut;
    EXPECT_FALSE(r.restore(longer));
    std::vector<int16_t> out;
    r.render_until(ms(60), out);
    EXPECT_EQ(peak(out), 0.0) << "still the silent renderer it was";
  }
}

// After a tone the cone decays to rest and the renderer then gives zeros at once: they begin
// only once the decay is below one step of a sample, so the tail is never cut short, even
// where the tone stops just before the refresh that a host renders up to.
TEST(Silence, FollowsTheConesDecayWithoutAJump) {
  vpc::SpeakerRenderer renderer;
  SpeakerPorts ports(renderer);
  ports.start_tone(ms(1), 440);
  ports.stop_tone(ms(113));  // its step has passed by refresh 8, at 114.29 ms
  std::vector<int16_t> out;
  for (int k = 1; k <= 7000; ++k) renderer.render_until(vpc::refresh_time(k), out);
  ASSERT_EQ(out.size(), 4800000u);
  size_t last_sound = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] != 0) last_sound = i;
  }
  EXPECT_GT(last_sound, 4800u + 480u) << "the cone still sounds after the tone";
  EXPECT_LT(last_sound, out.size() / 2) << "and is at rest long before the end";
  EXPECT_LE(std::abs(out[last_sound]), 1) << "sample " << last_sound;
}
