// --wav: renders the speaker as its port writes come, so that only a few samples are held at a
// time, and finishes the file when the run ends.
#include "recorders/wav_writer.h"

#include <fmt/core.h>

#include <utility>
#include <vector>

#include "machine/message.h"
#include "recorders/wav_file.h"
#include "sound/speaker_renderer.h"

namespace vpc {

namespace {

class WavWriter : public MachineObserver {
 public:
  explicit WavWriter(std::filesystem::path path) : path_(std::move(path)), file_(path_) {}

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    render(t);
    renderer_.port_write(t, port, value);
  }

  void on_exit(Ticks t, int /*status*/) override {
    if (finished_) return;
    finished_ = true;
    render(t);
    const std::string error = file_.finish();
    if (!error.empty()) {
      print_message(fmt::format("{}: cannot write ({})", path_.string(), error));
    }
  }

 private:
  void render(Ticks t) {
    samples_.clear();
    renderer_.render_until(t, samples_);
    file_.append(samples_);
  }

  std::filesystem::path path_;
  WavFile file_;
  SpeakerRenderer renderer_;
  std::vector<int16_t> samples_;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path) {
  return std::make_unique<WavWriter>(path);
}

}  // namespace vpc
