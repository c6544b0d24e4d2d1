// --wav: renders the speaker as its port writes come, a bounded stretch at a time, so that a
// long silence costs no memory, and finishes the file (its header right) when the run ends.
// Sound past what a WAV can hold (4 GiB, about 12.4 hours) is left out, said once; the run
// goes on, since its other outputs and the game itself are not bound by that limit.
#include "recorders/wav_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "machine/message.h"
#include "recorders/ms_format.h"
#include "recorders/wav_file.h"
#include "sound/speaker_renderer.h"
#include "timeline_cuts.h"

namespace vpc {

namespace {

// The longest stretch rendered into memory at once: 100 ms, 4800 samples.
constexpr Ticks kRenderStep = 100 * kTicksPerMs;

class WavWriter : public MachineObserver {
 public:
  WavWriter(const std::filesystem::path& path, uint32_t max_samples) : file_(path, max_samples) {}

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    render(t);
    renderer_.port_write(t, port, value);
  }

  void on_end(Ticks t) override {
    render(t);
    file_.finish();
  }

  // A load takes the sound back to the state: the samples after it are cut off and the
  // renderer goes on from where it stood. A pipe cannot be cut: it says so once and the rest
  // of the run is left out.
  struct Mark final : ObserverMark {
    Mark(const SpeakerRenderer& r, Ticks t, uint32_t n, bool was_full, uint64_t taken)
        : renderer(r), rendered(t), samples(n), full(was_full), when(taken) {}
    SpeakerRenderer renderer;
    Ticks rendered;
    uint32_t samples;
    bool full;
    uint64_t when;
  };
  std::unique_ptr<ObserverMark> on_state_taken(Ticks) override {
    return std::make_unique<Mark>(renderer_, rendered_, file_.samples(), full_, cuts_.now());
  }
  void on_state_loaded(Ticks, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t) override {
    const auto* at = dynamic_cast<const Mark*>(mark);
    if (at == nullptr || stopped_) return;
    const bool held = cuts_.holds(at->when, at->samples);
    if (!held || !file_.cut_back(at->samples)) {
      stopped_ = full_ = true;
      const char* why =
          held ? "a WAV into a pipe cannot go back to a loaded state; the rest of the run is not "
                 "in it"
               : "the WAV no longer holds the timeline of the loaded state; the rest of the run "
                 "is not in it";
      print_message(fmt::format("{}: {}", file_.path().string(), why));
      return;
    }
    cuts_.cut(at->samples);
    renderer_ = at->renderer;
    rendered_ = at->rendered;
    full_ = at->full;
  }

 private:
  void render(Ticks until) {
    while (rendered_ < until && !full_) {
      rendered_ = std::min(until, rendered_ + kRenderStep);
      samples_.clear();
      renderer_.render_until(rendered_, samples_);
      if (file_.append(samples_) < samples_.size() && file_.full()) say_full();
    }
  }

  void say_full() {
    full_ = true;
    const Ticks end = static_cast<Ticks>(file_.samples()) * kTicksPerSecond / kSampleRate;
    print_message(fmt::format(
        "{}: the WAV is full (4 GiB) at emulated time {} ms; the sound after it is not in the file",
        file_.path().string(), format_ms(end)));
  }

  WavFile file_;
  SpeakerRenderer renderer_;
  Ticks rendered_ = 0;
  bool full_ = false;
  bool stopped_ = false;  // a load that the file could not follow
  TimelineCuts cuts_;
  std::vector<int16_t> samples_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path,
                                                 uint32_t max_samples) {
  return std::make_unique<WavWriter>(path, max_samples);
}

}  // namespace vpc
