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
  std::vector<int16_t> samples_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path,
                                                 uint32_t max_samples) {
  return std::make_unique<WavWriter>(path, max_samples);
}

}  // namespace vpc
