// The window host: at every emulated refresh it queues the sound, waits for the wall clock
// (slowed in slow motion), hands the player's keys and gamepads to the controls, which turn
// them into scan-code bytes for the machine, and shows a changed picture, with the host's
// message line over it for a moment. A pause holds the machine inside a refresh; a frame
// advance runs it on from there to the next picture the game shows.
#include "window/window_host.h"

#include <SDL.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host_message.h"
#include "library_messages.h"
#include "machine/message.h"
#include "player/clip_renderer.h"
#include "player/present_schedule.h"
#include "player/shown_picture.h"
#include "player/state_requests.h"
#include "player/wall_clock_pacer.h"
#include "pointer_hider.h"
#include "render_driver.h"
#include "sdl_audio.h"
#include "sdl_screen.h"
#include "speaker_stream.h"
#include "states/state_keeper.h"
#include "window_controls.h"
#include "window_screenshot.h"

namespace vpc {
namespace {

// SDL as a whole: its libraries' messages taken over before anything starts, and shut down
// after the window and the sound device are gone.
struct SdlLibrary {
  SdlLibrary() { route_library_messages(); }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

class WindowHost final : public Host {
 public:
  explicit WindowHost(const WindowOptions& options)
      : screen_(std::make_unique<SdlScreen>(options)),
        audio_(std::make_unique<SdlAudioOutput>()),
        schedule_(screen_->display_period()),
        controls_(options.player, options.settings_file),
        screenshot_folder_(options.screenshot_folder),
        screenshot_window_copy_(options.player.screenshot_window_size),
        aspect_(options.aspect),
        keeper_({static_cast<Ticks>(options.player.rewind_seconds) * kTicksPerSecond,
                 options.slot_folder, options.program_version, options.data_digest}),
        data_folder_(options.data_folder),
        clip_program_(options.clip_program),
        present_counts_(options.present_counts),
        clip_length_(static_cast<Ticks>(options.player.clip_seconds) * kTicksPerSecond),
        program_version_(options.program_version),
        data_digest_(options.data_digest) {
    // The very first start says which keys are the window's; the settings remember it was said.
    if (options.player.keys_hint) {
      message_.show(std::string(kKeysHint), Clock::now(), kHintShown);
      controls_.keys_hint_shown();
    }
  }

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
    machine_ = &machine;
    if (!screen_) return;
    if (advancing_) {
      advance(machine, t);
      return;
    }
    const Clock::time_point due = pacer_.due(t, Clock::now());
    if (audio_->open()) audio_->stream().feed(t, due, Clock::now());
    // A refresh that fell due while the host rested: the picture is the one shown, and the
    // events wait for the first refresh due after the wake.
    if (due < rested_until_) return;
    std::this_thread::sleep_until(due);
    if (held_then_) {
      controls_.went_back(*held_then_, machine);
      held_then_.reset();
    }
    pump_events(machine);
    if (const std::string said = keeper_.take_message(); !said.empty())
      message_.show(said, Clock::now());
    if (const std::optional<std::string> said = clips_.finished())
      message_.show(*said, Clock::now());
    if (controls_.paused()) hold_while_paused(machine);
    const Display display = machine.display();
    const std::string_view message = message_.text(Clock::now());
    if (message != drawn_message_) shown_.forget();
    if (shown_.same_as(display)) return;
    if (present_counts_ != nullptr) ++present_counts_->new_pictures;
    if (!schedule_.may_present(due, Clock::now())) return;
    present(display, false, message);
    schedule_.presented(Clock::now());
    if (present_counts_ != nullptr) ++present_counts_->presented;
  }

  // States: the keeper decides at the start of each refresh. A load keeps the wall clock where
  // it was (the refresh gone back to is due when the one given up was), brings the keys held
  // now in line with those held then, and puts the sound back where it stood.
  StateRequest state_request(Ticks t) override {
    if (!screen_ || advancing_) return {};
    const bool new_picture = machine_ == nullptr || !history_picture_.same_as(machine_->display());
    const StateRequest request = keeper_.state_request(t, new_picture);
    if (request.take && machine_ != nullptr) history_picture_.remember(machine_->display());
    if (request.load != nullptr) load_due_ = pacer_.due(t, Clock::now());
    return request;
  }
  void state_taken(Snapshot snapshot) override { keeper_.state_taken(std::move(snapshot)); }
  std::unique_ptr<ObserverMark> on_state_taken(Ticks /*t*/) override {
    auto mark = std::make_unique<WindowMark>();
    mark->held = controls_.keys_at_machine();
    if (audio_ && audio_->open()) mark->sound = audio_->stream().place();
    return mark;
  }
  void on_state_loaded(Ticks /*t*/, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t) override {
    const auto* window_mark = dynamic_cast<const WindowMark*>(mark);
    if (window_mark == nullptr) return;
    held_then_ = window_mark->held;
    if (window_mark->sound && audio_ && audio_->open())
      audio_->stream().go_back(*window_mark->sound);
  }
  void state_loaded(Ticks t) override {
    keeper_.state_loaded(t);
    pacer_.rebase(t, load_due_);
    shown_.forget();
    history_picture_.forget();
    // Rewinding is silent: the device runs dry without a dropout.
    if (keeper_.rewinding() && audio_->open()) audio_->stream().rest();
  }

  // Nothing to deliver: the clock runs on to the next refresh, which paces and pumps; a key it
  // queues is taken at that refresh's time, the time it is stamped with.
  void idle(Machine& machine) override {
    if (!advancing_ && may_rest(machine)) rest();
    machine.advance_through_refresh();
  }

 private:
  using Clock = WallClockPacer::Clock;
  // The longest rest: well inside the pacer's limit, so emulated time stays in step.
  static constexpr int kRestMs = 100;
  static constexpr std::chrono::seconds kHintShown{8};
  // A frame advance gives up after this much emulated time without a new picture (a game
  // waiting for a key shows none).
  static constexpr Ticks kAdvanceLimit = 2 * kTicksPerSecond;

  void present(const Display& display, bool paused, std::string_view message) {
    screen_->show(display, paused, message);
    shown_.remember(display);
    drawn_message_ = std::string(message);
  }

  // The game waits for the player with its picture shown, the speaker silent and no key held:
  // nothing can change until an event comes, so the host need not wake at every refresh.
  bool may_rest(Machine& machine) {
    if (!screen_ || controls_.holding() || !shown_.same_as(machine.display())) return false;
    if (message_.text(Clock::now()) != drawn_message_) return false;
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

  // The events after a frame advance's key wait for the picture it advances to.
  void pump_events(Machine& machine) {
    SDL_Event event;
    while (!advance_asked_ && SDL_PollEvent(&event)) handle(event, machine);
    controls_.send_repeats(machine);
    after_events();
  }

  void handle(const SDL_Event& event, Machine& machine) {
    switch (event.type) {
      case SDL_QUIT:
        // A closed window ends the run as Esc does.
        throw MachineStop(ExitStatus::kQuit);
      case SDL_WINDOWEVENT:
        // The window lost what it showed, or shows it at another size: draw it again.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          shown_.forget();
        }
        break;
      case SDL_MOUSEMOTION:
        pointer_.moved(Clock::now());
        break;
      default:
        break;
    }
    const int volume = controls_.settings().volume;
    const bool mute = controls_.settings().mute;
    const ScreenRequest request = controls_.handle(event, machine);
    const PlayerSettings& now = controls_.settings();
    if (now.volume != volume || now.mute != mute) {
      message_.show(volume_message(now.volume, now.mute), Clock::now());
    }
    // The state keys are carried out by the state keeper at the next refresh.
    if (hand_to_keeper(keeper_, request)) return;
    switch (request) {
      case ScreenRequest::toggle_fullscreen:
        screen_->toggle_fullscreen();
        shown_.forget();
        break;
      case ScreenRequest::change_look:
        screen_->set_look(controls_.settings().look);
        shown_.forget();
        break;
      case ScreenRequest::change_speed:
        // From this moment on: what has been queued of the sound was paced at the old speed.
        pacer_.set_speed(controls_.speed(), machine.now());
        if (audio_->open()) audio_->stream().set_speed(controls_.speed());
        message_.show(speed_message(controls_.speed()), Clock::now());
        break;
      case ScreenRequest::screenshot:
        if (const auto written =
                save_screenshot(machine.display(), screenshot_folder_,
                                window_copy_size(SDL_GetWindowFromID(event.key.windowID)))) {
          message_.show(screenshot_message(written->filename().string()), Clock::now());
        }
        break;
      case ScreenRequest::frame_advance:
        advance_asked_ = true;
        break;
      case ScreenRequest::clip:
        message_.show(clips_.start({clip_program_, data_folder_, screenshot_folder_,
                                    controls_.settings().clip_format, machine.now(), clip_length_,
                                    machine.movie(), program_version_, data_digest_}),
                      Clock::now());
        break;
      default:  // none, and the state keys, handed to the keeper above
        break;
    }
  }

  // The sound card's level and the pointer follow what the events changed.
  void after_events() {
    if (audio_->open()) audio_->set_gain(controls_.output_gain());
    SDL_ShowCursor(pointer_.visible(Clock::now()) ? SDL_ENABLE : SDL_DISABLE);
  }

  // The pause holds the machine here, inside its refresh: no emulated time passes and no key
  // reaches it, while the window lives on with PAUSED over the picture and the host's keys.
  // The sound fades out as the device plays what it still has. The paused picture is drawn
  // again only when the window lost it, and a stop request ends the run from here as from any
  // refresh. Play then goes on from the very same moment, the wall clock taken afresh.
  void hold_while_paused(Machine& machine) {
    after_events();
    // The device runs dry once the fade has played: no dropout, a rest.
    if (audio_->open()) audio_->stream().rest();
    shown_.forget();
    while (controls_.paused() && !advance_asked_) {
      machine.take_stop_request();
      const Display display = machine.display();
      const std::string_view message = message_.text(Clock::now());
      if (message != drawn_message_) shown_.forget();
      if (!shown_.same_as(display)) present(display, true, message);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, kRestMs)) {
        handle(event, machine);
        while (controls_.paused() && !advance_asked_ && SDL_PollEvent(&event)) {
          handle(event, machine);
        }
      }
      after_events();
    }
    if (advance_asked_) {
      // Still paused: the keys pressed now wait as in the pause, the ones held stay held.
      advance_asked_ = false;
      advancing_ = true;
      advance_from_.remember(machine.display());
      advance_until_ = machine.now() + kAdvanceLimit;
      return;
    }
    pacer_.restart();
    shown_.forget();
  }

  // A refresh of a frame advance: unpaced and unheard, nothing presented and no event taken,
  // until the game shows a picture other than the paused one; the pause then goes on there.
  void advance(Machine& machine, Ticks t) {
    if (audio_->open()) audio_->stream().skip(t);
    if (advance_from_.same_as(machine.display()) && t < advance_until_) return;
    advancing_ = false;
    hold_while_paused(machine);
  }

  // The picture's size in the window, for the screenshot's enlarged copy when one is wanted.
  std::optional<PixelSize> window_copy_size(SDL_Window* window) const {
    if (!screenshot_window_copy_ || window == nullptr) return std::nullopt;
    PixelSize size{0, 0};
    SDL_GetWindowSizeInPixels(window, &size.w, &size.h);
    const PixelRect picture =
        screen_layout(size, aspect_, size.w + size.h, controls_.settings().look).picture;
    return PixelSize{picture.w, picture.h};
  }

  // What the window keeps with a state: the keys held then and where the sound stood.
  struct WindowMark final : ObserverMark {
    std::vector<PcKey> held;
    std::optional<SpeakerStream::Place> sound;
  };

  SdlLibrary sdl_;
  std::unique_ptr<SdlScreen> screen_;
  std::unique_ptr<SdlAudioOutput> audio_;
  WallClockPacer pacer_;
  PresentSchedule schedule_;
  ShownPicture shown_;
  Clock::time_point rested_until_;
  WindowControls controls_;
  std::filesystem::path screenshot_folder_;
  bool screenshot_window_copy_;
  bool aspect_;
  PointerHider pointer_{Clock::now()};
  HostMessage message_;
  StateKeeper keeper_;
  ClipRenderer clips_;
  Machine* machine_ = nullptr;    // the machine of the refreshes, for the state point's picture
  ShownPicture history_picture_;  // the picture of the rewind history's last snapshot
  std::filesystem::path data_folder_;
  std::filesystem::path clip_program_;
  PresentCounts* present_counts_;
  Ticks clip_length_;
  std::string program_version_;
  Digest data_digest_;
  std::optional<std::vector<PcKey>> held_then_;  // to bring in line at the refresh after a load
  Clock::time_point load_due_;                   // when the refresh given up by a load was due
  std::string drawn_message_;                    // the message line on the screen now
  bool advance_asked_ = false;                   // a frame advance's key, taken in a pause
  bool advancing_ = false;
  ShownPicture advance_from_;  // the paused picture a frame advance runs on from
  Ticks advance_until_ = 0;
};

}  // namespace

std::unique_ptr<Host> make_window_host(const WindowOptions& options) {
  // The settings' render driver, when this SDL has it; SDL_RENDER_DRIVER in the environment
  // still wins over it.
  const RenderDriverChoice renderer =
      choose_render_driver(options.player.renderer, sdl_render_drivers());
  if (renderer.warning) print_message(*renderer.warning);
  if (!renderer.driver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer.driver.c_str());
  return std::make_unique<WindowHost>(options);
}

}  // namespace vpc
