// Speaker rendering speed: a second of a 1 kHz tone, a second of a tone above hearing (the most
// steps per second the game can ask for), and the 40 ms hit effect of twenty one-ms notes.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/emulated_time.h"
#include "sound/speaker_renderer.h"

namespace {

using vpc::Ticks;

// The writes of start_tone from a silent speaker, and of stop_tone.
void tone_on(vpc::SpeakerRenderer& r, Ticks t, uint16_t divisor) {
  r.port_write(t, 0x61, 3);
  r.port_write(t, 0x43, 0xB6);
  r.port_write(t, 0x42, static_cast<uint8_t>(divisor & 0xFF));
  r.port_write(t, 0x42, static_cast<uint8_t>(divisor >> 8));
}
void tone_off(vpc::SpeakerRenderer& r, Ticks t) {
  r.port_write(t, 0x61, 0);
}

void render_one_second(benchmark::State& state, uint16_t divisor) {
  std::vector<int16_t> out;
  out.reserve(vpc::kSampleRate);
  for (auto _ : state) {
    vpc::SpeakerRenderer r;
    tone_on(r, 0, divisor);
    out.clear();
    r.render_until(vpc::kTicksPerSecond, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * vpc::kSampleRate);
}

void BM_OneSecondOf1kHz(benchmark::State& state) {
  render_one_second(state, 1193);
}
void BM_OneSecondAboveHearing(benchmark::State& state) {
  render_one_second(state, 18);
}

void BM_HitEffect(benchmark::State& state) {
  std::vector<int16_t> out;
  for (auto _ : state) {
    vpc::SpeakerRenderer r;
    for (int k = 0; k < 20; ++k) {
      tone_on(r, 2 * k * vpc::kTicksPerMs, static_cast<uint16_t>(1193181 / (600 + 90 * k)));
      tone_off(r, (2 * k + 1) * vpc::kTicksPerMs);
    }
    out.clear();
    r.render_until(40 * vpc::kTicksPerMs, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 40 * vpc::kSampleRate / 1000);
}

BENCHMARK(BM_OneSecondOf1kHz);
BENCHMARK(BM_OneSecondAboveHearing);
BENCHMARK(BM_HitEffect);

}  // namespace
