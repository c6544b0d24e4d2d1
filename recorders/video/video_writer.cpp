// The video recorder as an observer of the run: the refreshes whose picture is new (as the
// capture has them) and the speaker rendered up to each refresh, so that the container gets the
// sound and the pictures side by side; both handed to the encoder's own thread.
#include "recorders/video_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include "machine/message.h"
#include "machine/screen.h"
#include "sound/speaker_renderer.h"
#include "video_encoder.h"
#include "video_formats.h"
#include "video_worker.h"

namespace vpc {
namespace {

// 100 ms of sound.
constexpr size_t kSoundHandedOverAtOnce = kSampleRate / 10;

class VideoWriter final : public MachineObserver {
 public:
  VideoWriter(const std::filesystem::path& path, const VideoFormat& format,
              const VideoPictures& pictures)
      : path_(path),
        worker_(std::make_unique<VideoEncoder>(path, format, pictures)),
        has_sound_(format.audio_codec != nullptr) {}

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    if (ended_at_) return;
    start_at(t);
    last_seen_ = t;
    render(t);
    renderer_.port_write(t, port, value);
  }

  void on_refresh(Ticks t, const Display& display) override {
    if (ended_at_) return;
    start_at(t);
    last_seen_ = t;
    render(t);
    if (display.mode != kModeGraphics) return;
    if (shown_ && std::equal(display.pixels.begin(), display.pixels.end(), pixels_.begin()) &&
        std::equal(display.dac.begin(), display.dac.end(), dac_.begin())) {
      return;
    }
    std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
    std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
    shown_ = true;
    hand_over_sound();
    worker_.add_picture(t - start_, pixels_, dac_);
  }

  void on_end(Ticks t) override {
    if (ended_at_) t = *ended_at_;
    start_at(t);
    render(t);
    hand_over_sound();
    worker_.finish(t - start_);
  }

  // A video's time only goes on: at a load it ends where the play was, said once, and the
  // file is completed at the run's end as any other.
  void on_state_loaded(Ticks, const ObserverMark*, std::span<const StampedByte>,
                       uint32_t) override {
    if (ended_at_) return;
    ended_at_ = last_seen_;
    print_message(
        fmt::format("{}: a video cannot go back to a loaded state; it ends where the load came",
                    path_.string()));
  }

 private:
  // The video begins with the first thing the writer is told of: power-on, or the moment a
  // run from a save goes live (the sound before it, all silence, is rendered and dropped).
  void start_at(Ticks t) {
    if (started_) return;
    started_ = true;
    start_ = t;
    if (!has_sound_) return;
    // A stretch at a time, so a late start costs no memory.
    for (Ticks at = 0; at < t;) {
      at = std::min(t, at + kTicksPerSecond);
      renderer_.render_until(at, samples_);
      samples_.clear();
    }
    rendered_ = t;
  }

  void render(Ticks until) {
    if (!has_sound_ || until <= rendered_) return;
    rendered_ = until;
    renderer_.render_until(until, samples_);
    if (samples_.size() >= kSoundHandedOverAtOnce) hand_over_sound();
  }

  // The sound rendered so far goes to the encoder's thread before each picture (so that the
  // two reach the container side by side) or once there is a stretch of it: fewer, larger jobs.
  void hand_over_sound() {
    if (samples_.empty()) return;
    worker_.add_sound(std::move(samples_));
    samples_ = {};
  }

  std::filesystem::path path_;
  VideoWorker worker_;
  bool has_sound_;
  SpeakerRenderer renderer_;
  Ticks rendered_ = 0;
  std::vector<int16_t> samples_;  // rendered, not yet handed over
  bool shown_ = false;
  bool started_ = false;
  std::optional<Ticks> ended_at_;  // a load ended the video here
  Ticks last_seen_ = 0;            // the latest moment the writer was told of
  Ticks start_ = 0;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
};

}  // namespace

std::unique_ptr<MachineObserver> make_video_writer(const std::filesystem::path& path,
                                                   const VideoPictures& pictures) {
  const VideoFormat* format = video_format_for(path);
  if (format == nullptr) throw std::runtime_error(video_name_fault(path));
  const std::string look_fault = video_look_fault(path, pictures);
  if (!look_fault.empty()) throw std::runtime_error(look_fault);
  return std::make_unique<VideoWriter>(
      path, *format, VideoPictures{std::clamp(pictures.scale, 1, kMaxVideoScale), pictures.look});
}

}  // namespace vpc
