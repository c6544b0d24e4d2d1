// Helpers for the sound tests: the port writes that start_tone and stop_tone make, and
// measurements of rendered sound (pitch, level, harmonics).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "machine/emulated_time.h"
#include "sound/speaker_renderer.h"

namespace sound_test {

using vpc::Ticks;

constexpr double kPitHz = 1193181.0;

inline Ticks ms(double m) {
  return static_cast<Ticks>(std::llround(m * vpc::kTicksPerMs));
}

// Drives a renderer with the writes of the speaker services: control word 0xB6 only when the
// speaker was off, then the divisor low byte first; off clears bits 0 and 1 of port 0x61.
class SpeakerPorts {
 public:
  explicit SpeakerPorts(vpc::SpeakerRenderer& renderer) : renderer_(renderer) {}

  void start_tone(Ticks t, uint16_t value) {
    if (value <= 18) return;
    if ((port61_ & 3) == 0) {
      port61_ |= 3;
      renderer_.port_write(t, 0x61, port61_);
      renderer_.port_write(t, 0x43, 0xB6);
    }
    load_divisor(t, static_cast<uint16_t>(1193181 / value));
  }
  void load_divisor(Ticks t, uint16_t divisor) {
    renderer_.port_write(t, 0x42, static_cast<uint8_t>(divisor & 0xFF));
    renderer_.port_write(t, 0x42, static_cast<uint8_t>(divisor >> 8));
  }
  void stop_tone(Ticks t) {
    port61_ &= static_cast<uint8_t>(~3);
    renderer_.port_write(t, 0x61, port61_);
  }

 private:
  vpc::SpeakerRenderer& renderer_;
  uint8_t port61_ = 0;
};

// The samples of one tone of the given value, sounding from 0 to length_ms, rendered to end_ms.
inline std::vector<int16_t> render_tone(uint16_t value, double length_ms, double end_ms) {
  vpc::SpeakerRenderer renderer;
  SpeakerPorts ports(renderer);
  ports.start_tone(0, value);
  ports.stop_tone(ms(length_ms));
  std::vector<int16_t> out;
  renderer.render_until(ms(end_ms), out);
  return out;
}

inline std::span<const int16_t> between(const std::vector<int16_t>& s, double from_ms,
                                        double to_ms) {
  const auto from = static_cast<size_t>(from_ms * vpc::kSampleRate / 1000);
  const auto to = static_cast<size_t>(to_ms * vpc::kSampleRate / 1000);
  return std::span<const int16_t>(s).subspan(from, to - from);
}

inline double peak(std::span<const int16_t> s) {
  double p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<double>(v)));
  return p;
}

inline double rms(std::span<const int16_t> s) {
  double sum = 0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

inline double mean(std::span<const int16_t> s) {
  double sum = 0;
  for (int16_t v : s) sum += v;
  return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

// The wave's frequency in Hz from its rising passes through a tenth of its peak (a Schmitt
// trigger: it must fall below minus that level between two passes), interpolated between samples.
inline double frequency(std::span<const int16_t> s) {
  const double level = 0.1 * peak(s);
  std::vector<double> passes;
  bool armed = false;
  for (size_t n = 1; n < s.size(); ++n) {
    if (s[n] < -level) armed = true;
    if (armed && s[n - 1] < level && s[n] >= level) {
      passes.push_back(static_cast<double>(n - 1) + (level - s[n - 1]) / (s[n] - s[n - 1]));
      armed = false;
    }
  }
  if (passes.size() < 2) return 0.0;
  return (static_cast<double>(passes.size()) - 1) / (passes.back() - passes.front()) *
         vpc::kSampleRate;
}

// The amplitude of the component at hz, through a Hann window.
inline double amplitude_at(std::span<const int16_t> s, double hz) {
  double re = 0, im = 0, window_sum = 0;
  const double n_total = static_cast<double>(s.size());
  for (size_t n = 0; n < s.size(); ++n) {
    const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / n_total);
    const double phase = 2 * std::numbers::pi * hz * static_cast<double>(n) / vpc::kSampleRate;
    re += w * s[n] * std::cos(phase);
    im += w * s[n] * std::sin(phase);
    window_sum += w;
  }
  return 2 * std::hypot(re, im) / window_sum;
}

inline double decibels(double ratio) {
  return 20 * std::log10(ratio);
}

}  // namespace sound_test
