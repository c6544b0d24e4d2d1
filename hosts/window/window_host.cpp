// The window host: at every emulated refresh it queues the sound, waits for the wall clock,
// turns the real keyboard into scan-code bytes for the machine and shows a changed picture.
#include "window/window_host.h"

#include <SDL.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "keys/pc_keys.h"
#include "keys/typematic.h"
#include "machine/message.h"
#include "present_schedule.h"
#include "recorders/png_writer.h"
#include "sdl_audio.h"
#include "sdl_screen.h"
#include "shown_picture.h"
#include "window_pacer.h"
#include "window_screenshot.h"

namespace vpc {
namespace {

// SDL as a whole: shut down after the window and the sound device are gone.
struct SdlLibrary {
  SdlLibrary() = default;
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

class WindowHost final : public Host {
 public:
  explicit WindowHost(const WindowOptions& options)
      : screen_(std::make_unique<SdlScreen>(options)),
        audio_(std::make_unique<SdlAudioOutput>()),
        schedule_(screen_->display_period()) {}

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    if (audio_ && audio_->open()) audio_->stream().port_write(t, port, value);
  }

  // The machine has been put back: the window and the sound device close with it.
  void on_exit(Ticks /*t*/, int /*status*/) override {
    audio_.reset();
    screen_.reset();
  }

  // The emulated clock keeps to the wall clock whatever the screen costs: the sound up to t is
  // queued first, then the host sleeps until t is due, takes the keys, and presents the picture
  // only if it changed and can still be shown on time.
  void refresh(Machine& machine, Ticks t) override {
    if (!screen_) return;
    const Clock::time_point due = pacer_.due(t, Clock::now());
    if (audio_->open()) audio_->stream().feed(t, due, Clock::now());
    // A refresh that fell due while the host rested: the picture is the one shown, and the
    // events wait for the first refresh due after the wake.
    if (due < rested_until_) return;
    std::this_thread::sleep_until(due);
    pump_events(machine);
    const Display display = machine.display();
    if (shown_.same_as(display)) return;
    if (!schedule_.may_present(due, Clock::now())) return;
    screen_->show(display);
    shown_.remember(display);
    schedule_.presented(Clock::now());
  }

  // Nothing to deliver: the clock runs on to the next refresh, which paces and pumps; a key it
  // queues is taken at that refresh's time, the time it is stamped with.
  void idle(Machine& machine) override {
    if (may_rest(machine)) rest();
    machine.advance_through_refresh();
  }

 private:
  using Clock = WallClockPacer::Clock;
  // The longest rest: well inside the pacer's limit, so emulated time stays in step.
  static constexpr int kRestMs = 100;

  // The game waits for the player with its picture shown, the speaker silent and no key held:
  // nothing can change until an event comes, so the host need not wake at every refresh.
  bool may_rest(Machine& machine) {
    if (!screen_ || typematic_.holding() || !shown_.same_as(machine.display())) return false;
    if (audio_->open() && !audio_->stream().silent()) return false;
    const Clock::time_point now = Clock::now();
    return pacer_.due(refresh_time(machine.now() / kRefreshTicks + 1), now) > now;
  }

  // Sleeps until an event arrives or kRestMs pass; the refreshes that fell due meanwhile then
  // run at once.
  void rest() {
    if (audio_->open()) audio_->stream().rest();
    SDL_WaitEventTimeout(nullptr, kRestMs);
    rested_until_ = Clock::now();
  }

  void pump_events(Machine& machine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT:
          // A closed window ends the run as Esc does.
          throw MachineStop(ExitStatus::kQuit);
        case SDL_KEYDOWN:
          // SDL's own auto-repeat is dropped: the keyboard's typematic repeat is emulated below.
          if (event.key.repeat == 0) key_down(machine, event.key.keysym.scancode);
          break;
        case SDL_KEYUP:
          key_up(machine, event.key.keysym.scancode);
          break;
        case SDL_WINDOWEVENT:
          // The window lost what it showed, or shows it at another size: draw it again.
          if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            shown_.forget();
          }
          break;
        default:
          break;
      }
    }
    while (const std::optional<PcKey> key = typematic_.take_due(machine.now())) {
      send(machine, key_bytes(*key, true));
    }
  }

  void key_down(Machine& machine, SDL_Scancode scancode) {
    // F11 and F12 belong to the window host; the machine never sees them.
    if (scancode == SDL_SCANCODE_F11) {
      screen_->toggle_fullscreen();
      shown_.forget();
      return;
    }
    if (scancode == SDL_SCANCODE_F12) {
      save_screenshot(machine.display());
      return;
    }
    const KeyEntry* entry = key_at(scancode);
    if (entry == nullptr) return;
    send(machine, key_bytes(entry->key, true));
    typematic_.press(entry->key, machine.now());
  }

  void key_up(Machine& machine, SDL_Scancode scancode) {
    const KeyEntry* entry = key_at(scancode);
    if (entry == nullptr) return;
    send(machine, key_bytes(entry->key, false));
    typematic_.release(entry->key);
  }

  // SDL's scancodes are the USB HID usage ids the key table is keyed by.
  static const KeyEntry* key_at(SDL_Scancode scancode) {
    return key_by_usage(static_cast<uint16_t>(scancode));
  }

  static void send(Machine& machine, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) machine.queue_key(machine.now(), byte);
  }

  // The raw 320x200 picture with its DAC palette, as --capture writes it; text mode has none.
  static void save_screenshot(const Display& display) {
    if (display.mode != kModeGraphics) return;
    const std::filesystem::path path = next_screenshot_path(std::filesystem::current_path());
    try {
      write_indexed_png(path, display.pixels, kScreenWidth, kScreenHeight, display.dac);
      print_message("wrote " + path.filename().string());
    } catch (const std::runtime_error& error) {
      print_message(error.what());
    }
  }

  SdlLibrary sdl_;
  std::unique_ptr<SdlScreen> screen_;
  std::unique_ptr<SdlAudioOutput> audio_;
  WallClockPacer pacer_;
  PresentSchedule schedule_;
  ShownPicture shown_;
  Clock::time_point rested_until_;
  TypematicRepeat typematic_;
};

}  // namespace

std::unique_ptr<Host> make_window_host(const WindowOptions& options) {
  // The settings' render driver; SDL_RENDER_DRIVER in the environment still wins over it, and
  // SDL falls back to its own choice when the driver is not there.
  if (!options.player.renderer.empty()) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.player.renderer.c_str());
  }
  return std::make_unique<WindowHost>(options);
}

}  // namespace vpc
