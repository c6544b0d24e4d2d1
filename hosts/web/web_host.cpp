// The web host. Keys are stamped with the emulated time at which the machine takes them: at a
// refresh, that refresh's time; while the game waits for a key, the time the wait has reached,
// before the clock moves on. So a recording replays headless to the same events.
#include "web_host.h"

#include <algorithm>
#include <array>
#include <vector>

#include "keys/pc_keys.h"
#include "keys/typematic.h"
#include "machine/screen.h"
#include "sound/speaker_renderer.h"
#include "web_keys.h"
#include "web_pacer.h"
#include "web_page.h"

namespace vpc {
namespace {

class WebHost final : public Host {
 public:
  WebHost() = default;

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    renderer_.port_write(t, port, value);
  }

  void refresh(Machine& machine, Ticks t) override {
    const PaceStep step = pacer_.step(t, page::now_ms());
    // Waiting is the page's only chance to draw, play and deliver key events.
    if (step.sleep_ms > 0) page::sleep_ms(step.sleep_ms);
    if (step.present) present(machine.display(), t / kRefreshTicks);
    samples_.clear();
    renderer_.render_until(t, samples_);
    page::play(samples_);
    if (!waiting_for_key_) take_keys(machine);
  }

  // The game waits for a key and none is queued: keys that came in are taken now, at the time
  // the wait has reached; else the clock runs on to the next refresh, whose pacing yields to the
  // page. Keys are not taken inside that advance, which would deliver them and run on past
  // their stamp before the wait could end.
  void idle(Machine& machine) override {
    take_keys(machine);
    if (machine.queued_keys() > 0) return;
    const Ticks now = machine.now();
    waiting_for_key_ = true;
    try {
      machine.advance(refresh_time(now / kRefreshTicks + 1) - now);
    } catch (...) {
      waiting_for_key_ = false;
      throw;
    }
    waiting_for_key_ = false;
  }

 private:
  void take_keys(Machine& machine) {
    const Ticks now = machine.now();
    for (const PageKeyEvent& event : inbox_.take()) {
      send(machine, key_bytes(event.key, event.down));
      if (event.down) {
        typematic_.press(event.key, now);
      } else {
        typematic_.release(event.key);
      }
    }
    while (const std::optional<PcKey> key = typematic_.take_due(now)) {
      send(machine, key_bytes(*key, true));
    }
  }

  static void send(Machine& machine, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) machine.queue_key(machine.now(), byte);
  }

  // The canvas is redrawn only when the picture or the DAC changed; text mode shows black.
  void present(const Display& display, int64_t refresh) {
    const bool graphics = display.mode == kModeGraphics;
    if (shown_ && graphics == shown_graphics_ &&
        (!graphics || (std::equal(display.pixels.begin(), display.pixels.end(), pixels_.begin()) &&
                       std::equal(display.dac.begin(), display.dac.end(), dac_.begin())))) {
      page::mark_presented(refresh);
      return;
    }
    shown_ = true;
    shown_graphics_ = graphics;
    std::copy(display.pixels.begin(), display.pixels.end(), pixels_.begin());
    std::copy(display.dac.begin(), display.dac.end(), dac_.begin());
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const uint8_t* colour = &dac_[3 * size_t{pixels_[i]}];
      uint8_t* out = &rgba_[4 * i];
      out[0] = graphics ? dac_to_8bit(colour[0]) : 0;
      out[1] = graphics ? dac_to_8bit(colour[1]) : 0;
      out[2] = graphics ? dac_to_8bit(colour[2]) : 0;
      out[3] = 255;
    }
    page::present(rgba_, refresh);
  }

  PageKeyInbox inbox_;
  PageKeyListener listener_{inbox_};
  TypematicRepeat typematic_;
  PagePacer pacer_;
  SpeakerRenderer renderer_;
  std::vector<int16_t> samples_;
  bool waiting_for_key_ = false;
  bool shown_ = false;
  bool shown_graphics_ = false;
  std::array<uint8_t, kVideoMemoryBytes> pixels_{};
  std::array<uint8_t, kDacBytes> dac_{};
  std::array<uint8_t, 4 * kVideoMemoryBytes> rgba_{};
};

}  // namespace

std::unique_ptr<Host> make_web_host() {
  return std::make_unique<WebHost>();
}

}  // namespace vpc
