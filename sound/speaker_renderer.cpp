// The speaker's sound from stamped port writes. Writes are queued and replayed in clock order
// into a PitChannel; each change of the cone's drive adds a band-limited step (an integrated,
// Kaiser-windowed sinc read from an oversampled table), so a wave far above hearing leaves no
// alias behind. A gentle cone filter follows: high-pass at 120 Hz, low-pass at 6 kHz.
#include "sound/speaker_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>

#include "machine/hardware.h"
#include "machine/value_bytes.h"
#include "sound/pit_channel.h"

namespace vpc {

namespace {

constexpr int kStepHalfSpan = kSpeakerLatencySamples;  // samples each side of a step
constexpr int kStepSpan = 2 * kStepHalfSpan;
constexpr int kStepPhases = 64;   // table rows per sample interval
constexpr int kRingSamples = 64;  // holds one whole step ahead of the next sample written
static_assert(kRingSamples > kStepSpan);
constexpr double kStepCutoffHz = 21000.0;
constexpr double kKaiserBeta = 8.0;
constexpr double kAmplitude = 0.45 * 32767.0;  // the cone's swing each side of rest
constexpr double kConeHighPassHz = 120.0;
constexpr double kConeLowPassHz = 6000.0;

// floor and ceiling of value * num / den for value >= 0, split so that the products stay small.
int64_t scale_floor(int64_t value, int64_t num, int64_t den) {
  return value / den * num + value % den * num / den;
}
int64_t scale_ceil(int64_t value, int64_t num, int64_t den) {
  return value / den * num + (value % den * num + den - 1) / den;
}

double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// Row i holds, for a step at fractional position i / kStepPhases past a sample, the step's
// shortfall (band-limited value minus one) at the kStepSpan samples after that sample.
class StepTable {
 public:
  StepTable() {
    constexpr int kGridPerSample = kStepPhases * 8;
    constexpr int kGrid = kStepSpan * kGridPerSample;
    const double cutoff = kStepCutoffHz / kSampleRate;
    std::vector<double> integral(kGrid + 1, 0.0);
    auto kernel = [&](int g) {
      const double u = static_cast<double>(g) / kGridPerSample - kStepHalfSpan;
      const double x = 2.0 * cutoff * u;
      const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double r = u / kStepHalfSpan;
      return sinc * bessel_i0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r)));
    };
    for (int g = 1; g <= kGrid; ++g)
      integral[g] = integral[g - 1] + (kernel(g - 1) + kernel(g)) / 2;
    for (int i = 0; i <= kStepPhases; ++i) {
      for (int j = 1; j <= kStepSpan; ++j) {
        const int g = (j * kStepPhases - i) * (kGridPerSample / kStepPhases);
        rows_[i][j - 1] = integral[g] / integral[kGrid] - 1.0;
      }
    }
  }

  // The shortfall at sample j (1..kStepSpan) after the step's sample, fraction f in [0, 1).
  double shortfall(int j, double f) const {
    const double phase = f * kStepPhases;
    const int i = static_cast<int>(phase);
    const double w = phase - i;
    return rows_[i][j - 1] * (1.0 - w) + rows_[i + 1][j - 1] * w;
  }

 private:
  std::array<std::array<double, kStepSpan>, kStepPhases + 1> rows_{};
};

const StepTable& step_table() {
  static const StepTable table;
  return table;
}

// The small cone: a first-order high-pass (no overshoot, so a slow square never crosses back
// within a half-cycle) and a second-order Butterworth low-pass, both by the bilinear transform.
class ConeFilter {
 public:
  ConeFilter() {
    const double k = std::tan(std::numbers::pi * kConeHighPassHz / kSampleRate);
    hp_b0_ = 1.0 / (1.0 + k);
    hp_a1_ = (k - 1.0) / (k + 1.0);
    const double w0 = 2.0 * std::numbers::pi * kConeLowPassHz / kSampleRate;
    const double alpha = std::sin(w0) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    lp_b0_ = (1.0 - std::cos(w0)) / 2.0 / a0;
    lp_a1_ = -2.0 * std::cos(w0) / a0;
    lp_a2_ = (1.0 - alpha) / a0;
  }

  // Nothing left of the sound in either filter: an input of 0 gives 0 and changes nothing.
  bool at_rest() const {
    return hp_x1_ == 0 && hp_y1_ == 0 && lp_x1_ == 0 && lp_x2_ == 0 && lp_y1_ == 0 && lp_y2_ == 0;
  }

  double process(double x) {
    const double hp = settle(hp_b0_ * (x - hp_x1_) - hp_a1_ * hp_y1_);
    hp_x1_ = x;
    hp_y1_ = hp;
    const double lp = lp_b0_ * (hp + 2.0 * lp_x1_ + lp_x2_) - lp_a1_ * lp_y1_ - lp_a2_ * lp_y2_;
    lp_x2_ = lp_x1_;
    lp_x1_ = hp;
    lp_y2_ = lp_y1_;
    lp_y1_ = settle(lp);
    return lp_y1_;
  }

 private:
  // Decaying tails are cut off far below one sample step, before they turn denormal.
  static double settle(double v) { return std::abs(v) < 1e-12 ? 0.0 : v; }

  double hp_b0_, hp_a1_, hp_x1_ = 0, hp_y1_ = 0;
  double lp_b0_, lp_a1_, lp_a2_, lp_x1_ = 0, lp_x2_ = 0, lp_y1_ = 0, lp_y2_ = 0;
};

struct PortWrite {
  int64_t clock;
  uint16_t port;
  uint8_t value;
};

}  // namespace

struct SpeakerRenderer::State {
  PitChannel channel;
  bool speaker_data = false;  // port 0x61 bit 1
  std::deque<PortWrite> writes;
  int64_t horizon = 0;  // every clock before this one has been handled
  int drive = 0;        // the cone's drive: 0 at rest, +1 or -1 with the speaker data bit set
  int64_t emitted = 0;  // samples appended so far
  std::array<double, kRingSamples> shortfall{};  // pending step shortfalls, by sample number
  ConeFilter cone;

  void apply(const PortWrite& w) {
    if (w.port == kPortPitControl) {
      channel.control(w.clock, w.value);
    } else if (w.port == kPortPitChannel2) {
      channel.write(w.clock, w.value);
    } else {
      channel.set_gate(w.clock, (w.value & 1) != 0);
      speaker_data = (w.value & 2) != 0;
    }
  }

  // The cone follows the counter's output only while the data bit lets it through.
  void follow(int64_t clock, std::vector<int16_t>& out) {
    const int target = speaker_data ? (channel.output() ? 1 : -1) : 0;
    if (target != drive) add_step(clock, target - drive, out);
    drive = target;
  }

  // A change of drive at clock sits between samples q and q + 1 (delayed by the half span);
  // samples up to q no longer depend on it and are written first.
  void add_step(int64_t clock, int delta, std::vector<int16_t>& out) {
    const int64_t q = scale_floor(clock, kSampleRate, kPitHz);
    const double f =
        static_cast<double>(clock * kSampleRate - q * kPitHz) / static_cast<double>(kPitHz);
    emit(q + 1, out);
    const StepTable& table = step_table();
    for (int j = 1; j <= kStepSpan; ++j)
      shortfall[(q + j) % kRingSamples] += delta * table.shortfall(j, f);
  }

  void emit(int64_t until_sample, std::vector<int16_t>& out) {
    // At rest (no drive, no step pending, the cone settled) every sample is 0 until a change.
    if (drive == 0 && cone.at_rest() &&
        std::all_of(shortfall.begin(), shortfall.end(), [](double v) { return v == 0.0; })) {
      if (until_sample > emitted)
        out.resize(out.size() + static_cast<size_t>(until_sample - emitted));
      emitted = std::max(emitted, until_sample);
      return;
    }
    for (; emitted < until_sample; ++emitted) {
      double& pending = shortfall[emitted % kRingSamples];
      const double y = cone.process(drive + pending) * kAmplitude;
      pending = 0.0;
      out.push_back(static_cast<int16_t>(std::clamp(std::lround(y), -32768L, 32767L)));
    }
  }
};

SpeakerRenderer::SpeakerRenderer() : s_(std::make_unique<State>()) {}
SpeakerRenderer::~SpeakerRenderer() = default;
SpeakerRenderer::SpeakerRenderer(const SpeakerRenderer& other)
    : s_(std::make_unique<State>(*other.s_)) {}
SpeakerRenderer& SpeakerRenderer::operator=(const SpeakerRenderer& other) {
  *s_ = *other.s_;
  return *this;
}

// The writes still queued go field by field, so no padding of theirs reaches the bytes.
void SpeakerRenderer::save(std::vector<uint8_t>& out) const {
  const State& s = *s_;
  put_value(out, s.channel);
  put_value(out, s.speaker_data);
  put_value(out, s.horizon);
  put_value(out, s.drive);
  put_value(out, s.emitted);
  put_value(out, s.shortfall);
  put_value(out, s.cone);
  put_value(out, static_cast<uint64_t>(s.writes.size()));
  for (const PortWrite& w : s.writes) {
    put_value(out, w.clock);
    put_value(out, w.port);
    put_value(out, w.value);
  }
}

bool SpeakerRenderer::restore(std::span<const uint8_t> in) {
  State s;
  uint64_t writes = 0;
  if (!get_value(in, s.channel) || !get_value(in, s.speaker_data) || !get_value(in, s.horizon) ||
      !get_value(in, s.drive) || !get_value(in, s.emitted) || !get_value(in, s.shortfall) ||
      !get_value(in, s.cone) || !get_value(in, writes)) {
    return false;
  }
  constexpr size_t kWriteBytes = sizeof(int64_t) + sizeof(uint16_t) + sizeof(uint8_t);
  if (in.size() % kWriteBytes != 0 || writes != in.size() / kWriteBytes) return false;
  for (uint64_t i = 0; i < writes; ++i) {
    PortWrite w{};
    get_value(in, w.clock);
    get_value(in, w.port);
    get_value(in, w.value);
    s.writes.push_back(w);
  }
  *s_ = std::move(s);
  return true;
}

void SpeakerRenderer::port_write(Ticks t, uint16_t port, uint8_t value) {
  if (port != kPortPitControl && port != kPortPitChannel2 && port != kPortSpeakerControl) return;
  // A write takes effect at the first timer clock at or after it, never before what is rendered.
  const int64_t clock =
      std::max(scale_ceil(std::max<Ticks>(t, 0), kPitHz, kTicksPerSecond), s_->horizon);
  s_->writes.push_back({clock, port, value});
}

void SpeakerRenderer::render_until(Ticks until, std::vector<int16_t>& out) {
  until = std::max<Ticks>(until, 0);
  const int64_t horizon = scale_ceil(until, kPitHz, kTicksPerSecond);
  State& s = *s_;
  for (;;) {
    const int64_t event = s.channel.next_event();
    const int64_t write = s.writes.empty() ? PitChannel::kNever : s.writes.front().clock;
    const int64_t clock = std::min(event, write);
    if (clock >= horizon) break;
    if (event <= write) {
      s.channel.run_event();
    } else {
      s.apply(s.writes.front());
      s.writes.pop_front();
    }
    s.follow(clock, out);
  }
  s.horizon = std::max(s.horizon, horizon);
  s.emit(scale_ceil(until, kSampleRate, kTicksPerSecond), out);
}

}  // namespace vpc
