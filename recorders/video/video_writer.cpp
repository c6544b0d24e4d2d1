// The video recorder as an observer of the run: the refreshes whose picture is new (as the
// capture has them) and the speaker rendered up to each refresh, so that the container gets the
// sound and the pictures side by side.
#include "recorders/video_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "machine/screen.h"
#include "sound/speaker_renderer.h"
#include "video_encoder.h"
#include "video_formats.h"

namespace vpc {
namespace {

class VideoWriter final : public MachineObserver {
 public:
  VideoWriter(const std::filesystem::path& path, const VideoFormat& format, int scale)
      : encoder_(path, format, scale) {}

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    render(t);
    renderer_.port_write(t, port, value);
  }

  void on_refresh(Ticks t, const Display& display) override {
    render(t);
    if (display.mode != kModeGraphics) return;
    if (shown_ && std::equal(display.pixels.begin(), display.pixels.end(), pixels_.begin()) &&
        std::equal(display.dac.begin(), display.dac.end(), dac_.begin())) {
      return;
    }
    std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
    std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
    shown_ = true;
    encoder_.add_picture(t, pixels_, dac_);
  }

  void on_end(Ticks t) override {
    render(t);
    encoder_.finish(t);
  }

 private:
  void render(Ticks until) {
    if (!encoder_.has_sound() || until <= rendered_) return;
    rendered_ = until;
    samples_.clear();
    renderer_.render_until(until, samples_);
    encoder_.add_sound(samples_);
  }

  VideoEncoder encoder_;
  SpeakerRenderer renderer_;
  Ticks rendered_ = 0;
  std::vector<int16_t> samples_;
  bool shown_ = false;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
};

}  // namespace

std::unique_ptr<MachineObserver> make_video_writer(const std::filesystem::path& path, int scale) {
  const VideoFormat* format = video_format_for(path);
  if (format == nullptr) throw std::runtime_error(video_name_fault(path));
  return std::make_unique<VideoWriter>(path, *format, std::clamp(scale, 1, kMaxVideoScale));
}

}  // namespace vpc
