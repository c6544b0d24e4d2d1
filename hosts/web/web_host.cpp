// The web host. Keys are stamped with the emulated time at which the machine takes them: at a
// refresh, that refresh's time; while the game waits for a key, the time the wait has reached,
// before the clock moves on. So a recording replays headless to the same events. A pause and a
// rest both stop the clock where it is, and play goes on from there, the page's clock taken
// afresh, as in the window. The states are the window's too (the state keeper: quick saves,
// slots, rewind); the slots' save files are kept in the browser's storage.
#include "web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keys/pc_keys.h"
#include "machine/screen.h"
#include "player/gamepad_map.h"
#include "player/output_gain.h"
#include "player/player_controls.h"
#include "player/shown_picture.h"
#include "player/state_requests.h"
#include "player/wall_clock_pacer.h"
#include "recorders/save_file.h"
#include "sound/speaker_renderer.h"
#include "states/state_keeper.h"
#include "web_inbox.h"
#include "web_key_rules.h"
#include "web_keys.h"
#include "web_page.h"

namespace vpc {
namespace {

// Settings changed in play go to the browser's storage.
class StorageSaver final : public SettingsSaver {
 public:
  void save(const std::vector<SettingValue>& values) override {
    for (const SettingValue& value : values) {
      page::save_setting(value.section, value.name, value.value);
    }
  }
};

constexpr size_t kPads = 4;  // gamepads the page hands over

class WebHost;
WebHost* serving = nullptr;  // the host the Keys panel's exports reach

class WebHost final : public Host {
 public:
  WebHost(PlayerSettings settings, PageKeySettings keys, const WebStates& states)
      : controls_(std::move(settings), std::make_unique<StorageSaver>()),
        key_settings_(std::move(keys)),
        gain_(controls_.output_gain()),
        keeper_({static_cast<Ticks>(controls_.settings().rewind_seconds) * kTicksPerSecond,
                 {},
                 states.program_version,
                 states.data_digest}) {
    // A game started from a slot's save keeps its first moment in that slot at once, so that
    // loading the slot goes back there without starting afresh again.
    if (states.start_slot >= 0 && states.start_slot < StateKeeper::kSlots) {
      keeper_.select_slot(states.start_slot);
      keeper_.take_message();
      keeper_.quick_save();
      starting_from_slot_ = true;
    }
    show_controls();
    serving = this;
  }
  ~WebHost() override { serving = nullptr; }
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // The Keys panel: the key the player pressed (its browser key code) for a row, which is a
  // host action ("pause": the key becomes its only one) or a PC key ("alt": the key sends it);
  // the fault, or "" once set and kept.
  std::string bind_key(std::string_view row, std::string_view code) {
    if (key_by_web_code(code) == nullptr) return "The page cannot use " + std::string(code);
    const bool host_row = host_action_by_name(row).has_value();
    if (!host_row && key_by_setting_name(row) == nullptr) return "No such row: " + std::string(row);
    const std::optional<std::string> fault =
        host_row ? key_settings_.set(row, code) : key_settings_.set(code, row);
    if (fault) return *fault;
    // A key given to an action is no longer a remapped key of the game.
    if (host_row) key_settings_.forget(code);
    keys_changed();
    return "";
  }
  void reset_keys() {
    key_settings_.reset();
    keys_changed();
  }
  std::string keys_of(std::string_view row) const { return key_settings_.keys_of(row); }

  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    renderer_.port_write(t, port, value);
    if (port == 0x61) speaker_on_ = (value & 3) == 3;
  }

  void refresh(Machine& machine, Ticks t) override {
    machine_ = &machine;
    const Clock::time_point due = pacer_.due(t, Clock::now());
    const auto early = due - Clock::now();
    // Waiting is the page's only chance to draw, play and deliver inputs.
    if (early.count() > 0) {
      page::sleep_ms(std::chrono::duration<double, std::milli>(early).count());
    }
    if (!waiting_for_key_) {
      game_waits_for_key_ = false;
      take_inputs(machine);
      if (controls_.paused()) hold_while_paused(machine);
    }
    present(machine.display(), t / kRefreshTicks);
    samples_.clear();
    renderer_.render_until(t, samples_);
    const bool after_silence = chunk_silent_;
    chunk_silent_ = std::all_of(samples_.begin(), samples_.end(), [](int16_t s) { return s == 0; });
    // Rewinding is silent: the page's queue runs dry.
    if (keeper_.rewinding()) return;
    unscaled_ = samples_;
    gain_.set_target(controls_.output_gain());
    gain_.apply(samples_);
    // Nor is a silence after a silence handed over: the queue runs dry and plays the zeros it
    // would have been given.
    if (chunk_silent_ && after_silence) return;
    page::play(samples_, unscaled_);
  }

  // States: the keeper decides at the start of each refresh. A load keeps the page's clock where
  // it was (the refresh gone back to is due when the one given up was), and puts back what the
  // host kept with the state: the keys held then, the sound, and whether the game was waiting
  // for a key (the frames gone back to may be inside idle's advance).
  StateRequest state_request(Ticks t) override {
    const bool new_picture = machine_ == nullptr || !history_picture_.same_as(machine_->display());
    const StateRequest request = keeper_.state_request(t, new_picture);
    if (request.take && machine_ != nullptr) history_picture_.remember(machine_->display());
    if (request.load != nullptr) load_due_ = pacer_.due(t, Clock::now());
    taking_slot_ = request.take && request.take_movie;
    return request;
  }
  void state_taken(Snapshot snapshot) override {
    keeper_.state_taken(std::move(snapshot));
    if (!std::exchange(taking_slot_, false)) return;
    if (std::exchange(starting_from_slot_, false)) {
      keeper_.take_message();
      page::show_message("Loaded slot " + std::to_string(keeper_.slot() + 1));
      return;
    }
    if (const std::optional<SaveFile> save = keeper_.slot_save(keeper_.slot()))
      page::store_slot(keeper_.slot(), encode_save_file(*save));
  }
  std::unique_ptr<ObserverMark> on_state_taken(Ticks /*t*/) override {
    auto mark = std::make_unique<PageMark>();
    mark->held = controls_.keys_at_machine();
    mark->sound = renderer_;
    mark->speaker_on = speaker_on_;
    mark->chunk_silent = chunk_silent_;
    mark->waiting_for_key = waiting_for_key_;
    mark->game_waits_for_key = game_waits_for_key_;
    return mark;
  }
  void on_state_loaded(Ticks /*t*/, const ObserverMark* mark, std::span<const StampedByte>,
                       uint32_t) override {
    const auto* page_mark = dynamic_cast<const PageMark*>(mark);
    if (page_mark == nullptr) return;
    held_then_ = page_mark->held;
    renderer_ = page_mark->sound;
    speaker_on_ = page_mark->speaker_on;
    chunk_silent_ = page_mark->chunk_silent;
    waiting_for_key_ = page_mark->waiting_for_key;
    game_waits_for_key_ = page_mark->game_waits_for_key;
  }
  void state_loaded(Ticks t) override {
    keeper_.state_loaded(t);
    pacer_.rebase(t, load_due_);
    shown_.forget();
    history_picture_.forget();
  }

  // The game waits for a key and none is queued: inputs that came in are taken now, at the time
  // the wait has reached; else, with nothing to show or sound, the page rests until an input
  // comes; else the clock runs on to the next refresh, whose pacing yields to the page. Keys
  // are not taken inside that advance, which would deliver them and run on past their stamp
  // before the wait could end.
  void idle(Machine& machine) override {
    game_waits_for_key_ = true;
    take_inputs(machine);
    if (controls_.paused()) hold_while_paused(machine);
    if (machine.queued_keys() > 0) return;
    if (may_rest(machine)) {
      page::rest();
      pacer_.restart();
      return;
    }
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
  using Clock = WallClockPacer::Clock;

  void keys_changed() {
    controls_.set_keys(key_settings_.keys(), key_settings_.host_keys());
    page::store_keys(key_settings_.text());
  }

  // Nothing can change until an input comes: the picture is the one shown, the speaker is
  // silent, no key is held that repeats and the state keeper waits for no refresh.
  bool may_rest(Machine& machine) const {
    return inbox_.empty() && !controls_.holding() && !speaker_on_ && chunk_silent_ &&
           !keeper_.asked() && shown_.same_as(machine.display());
  }

  // After a load, the keys held now and those held then are brought in line first.
  void take_inputs(Machine& machine) {
    if (held_then_) {
      controls_.went_back(*held_then_, machine);
      held_then_.reset();
    }
    for (const PageInput& input : inbox_.take()) {
      switch (input.kind) {
        case PageInput::Kind::key:
          if (input.value != 0) {
            carry_out(controls_.key_down(input.id, input.alt, machine));
          } else {
            carry_out(controls_.key_up(input.id, machine));
          }
          break;
        case PageInput::Kind::touch:
          if (const KeyEntry* entry = key_by_usage(input.id)) {
            controls_.touch(entry->key, input.value != 0, machine);
          }
          break;
        case PageInput::Kind::pad_button:
          if (input.pad < kPads && input.id < kPadInputs) {
            pad_change(input.pad, static_cast<PadInput>(input.id), input.value != 0, machine);
          }
          break;
        case PageInput::Kind::pad_axis:
          if (input.pad < kPads && input.id < 2) pad_axis(input, machine);
          break;
        case PageInput::Kind::action:
          // Full screen is the page's own: a browser grants it only inside the click or key.
          if (input.value != 0) {
            carry_out(controls_.act(static_cast<HostAction>(input.id), machine));
          } else if (static_cast<HostAction>(input.id) == HostAction::rewind) {
            carry_out(ScreenRequest::rewind_released);
          }
          break;
        case PageInput::Kind::focus:
          if (input.value != 0) {
            controls_.focus_gained(machine);
          } else {
            controls_.focus_lost();
          }
          break;
      }
    }
    controls_.send_repeats(machine);
    show_controls();
    if (const std::string said = keeper_.take_message(); !said.empty()) page::show_message(said);
  }

  // The state keys' requests, carried out by the keeper at the next refresh. A slot that holds
  // no state of this visit but a save file kept from another starts the game afresh from it.
  void carry_out(ScreenRequest request) {
    if (request == ScreenRequest::quick_load && !keeper_.slot_filled(keeper_.slot()) &&
        page::slot_stored(keeper_.slot())) {
      page::start_from_slot(keeper_.slot());
      return;
    }
    hand_to_keeper(keeper_, request);
  }

  void pad_change(uint8_t pad, PadInput input, bool down, Machine& machine) {
    const auto id = static_cast<uint16_t>(pad * kPadInputs + static_cast<size_t>(input));
    controls_.pad_input({KeySource::Kind::gamepad, id}, input, down, machine);
  }

  // A stick's axis as the window has it: a direction past half its travel, back below a third.
  void pad_axis(const PageInput& input, Machine& machine) {
    const bool across = input.id == 0;
    const std::optional<int> direction = sticks_[input.pad][input.id].move(input.value);
    if (!direction) return;
    pad_change(input.pad, across ? PadInput::stick_left : PadInput::stick_up, *direction < 0,
               machine);
    pad_change(input.pad, across ? PadInput::stick_right : PadInput::stick_down, *direction > 0,
               machine);
  }

  // The pause holds the machine inside its refresh: no emulated time passes and no key reaches
  // it. The page rests until an input ends it; play goes on from the very same moment.
  void hold_while_paused(Machine& machine) {
    while (controls_.paused()) {
      page::rest();
      take_inputs(machine);
    }
    pacer_.restart();
  }

  void show_controls() {
    const PlayerSettings& settings = controls_.settings();
    const std::array<int, 4> state{controls_.paused() ? 1 : 0, settings.volume,
                                   settings.mute ? 1 : 0, keeper_.slot()};
    if (state == shown_controls_) return;
    shown_controls_ = state;
    page::show_controls(controls_.paused(), settings.volume, settings.mute, keeper_.slot());
  }

  // The canvas is given a picture only when the picture or the DAC changed; text mode shows
  // black. Each pixel is one 32-bit store of its colour's RGBA (in memory order, little-endian),
  // looked up in the DAC's 256 colours made ready once a picture.
  void present(const Display& display, int64_t refresh) {
    if (shown_.same_as(display)) {
      page::mark_presented(refresh);
      return;
    }
    shown_.remember(display);
    const bool graphics = display.mode == kModeGraphics;
    for (size_t c = 0; c < colours_.size(); ++c) {
      const uint8_t* dac = &display.dac[3 * c];
      colours_[c] = graphics ? 0xFF000000u | uint32_t{dac_to_8bit(dac[0])} |
                                   uint32_t{dac_to_8bit(dac[1])} << 8 |
                                   uint32_t{dac_to_8bit(dac[2])} << 16
                             : 0xFF000000u;
    }
    for (size_t i = 0; i < display.pixels.size(); ++i) rgba_[i] = colours_[display.pixels[i]];
    page::present(std::span(reinterpret_cast<const uint8_t*>(rgba_.data()), 4 * rgba_.size()),
                  refresh);
  }

  // What the page keeps with a state.
  struct PageMark final : ObserverMark {
    std::vector<PcKey> held;
    SpeakerRenderer sound;
    bool speaker_on = false;
    bool chunk_silent = true;
    bool waiting_for_key = false;
    bool game_waits_for_key = false;
  };

  PlayerControls controls_;
  PageKeySettings key_settings_;
  bool game_waits_for_key_ = false;
  PageInbox inbox_;
  PageListener listener_{inbox_, controls_.settings(), game_waits_for_key_};
  WallClockPacer pacer_;
  ShownPicture shown_;
  SpeakerRenderer renderer_;
  OutputGain gain_;
  std::vector<int16_t> samples_;
  std::vector<int16_t> unscaled_;
  std::array<std::array<StickAxis, 2>, kPads> sticks_{};
  std::array<int, 4> shown_controls_{-1, -1, -1, -1};
  bool speaker_on_ = false;
  bool chunk_silent_ = true;
  bool waiting_for_key_ = false;
  std::array<uint32_t, 256> colours_{};
  std::array<uint32_t, kVideoMemoryBytes> rgba_{};
  StateKeeper keeper_;
  Machine* machine_ = nullptr;       // the machine of the refreshes, for the state point's picture
  ShownPicture history_picture_;     // the picture of the rewind history's last snapshot
  bool taking_slot_ = false;         // the snapshot being taken goes to a slot
  bool starting_from_slot_ = false;  // and is the moment the game started from
  std::optional<std::vector<PcKey>> held_then_;  // to bring in line at the next inputs
  Clock::time_point load_due_;                   // when the refresh given up by a load was due
};

}  // namespace

std::unique_ptr<Host> make_web_host(PlayerSettings settings, PageKeySettings keys,
                                    const WebStates& states) {
  settings.keys = keys.keys();
  settings.host_keys = keys.host_keys();
  return std::make_unique<WebHost>(std::move(settings), std::move(keys), states);
}

}  // namespace vpc

// The Keys panel's calls; the texts returned stay valid until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* pk_bind_key(const char* row, const char* code) {
  static std::string fault;
  fault = vpc::serving == nullptr ? "The game has ended" : vpc::serving->bind_key(row, code);
  return fault.c_str();
}

EMSCRIPTEN_KEEPALIVE void pk_reset_keys() {
  if (vpc::serving != nullptr) vpc::serving->reset_keys();
}

EMSCRIPTEN_KEEPALIVE const char* pk_keys_of(const char* row) {
  static std::string keys;
  keys = vpc::serving == nullptr ? "" : vpc::serving->keys_of(row);
  return keys.c_str();
}
}
