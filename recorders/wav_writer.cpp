// --wav: renders the speaker as its port writes come, a bounded stretch at a time, so that a
// long silence costs no memory, and finishes the file (its header right) when the run ends.
#include "recorders/wav_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "recorders/wav_file.h"
#include "sound/speaker_renderer.h"

namespace vpc {

namespace {

// The longest stretch rendered into memory at once: 100 ms, 4800 samples.
constexpr Ticks kRenderStep = 100 * kTicksPerMs;

class WavWriter : public MachineObserver {
 public:
  explicit WavWriter(const std::filesystem::path& path) : file_(path) {}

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
    while (rendered_ < until) {
      rendered_ = std::min(until, rendered_ + kRenderStep);
      samples_.clear();
      renderer_.render_until(rendered_, samples_);
      file_.append(samples_);
    }
  }

  WavFile file_;
  SpeakerRenderer renderer_;
  Ticks rendered_ = 0;
  std::vector<int16_t> samples_;
};

}  // namespace

std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path) {
  return std::make_unique<WavWriter>(path);
}

}  // namespace vpc
