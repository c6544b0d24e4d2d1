// libretro's entry points: the front-end's callbacks, the data found and checked at load, the
// RetroPad and keyboard read at each run, and the core's messages through the front-end's log
// (and its screen, for a fault the player must act on). No exception leaves these functions.
#include <dlfcn.h>
#include <libretro.h>

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core.h"
#include "core_data.h"
#include "game/data_files.h"
#include "game/program.h"
#include "hosts/data_digest.h"
#include "machine/message.h"
#include "retro_keys.h"

namespace {

using vpc::PadInput;

// libretro's calls carry no context pointer, so the callbacks and the one core live in globals.
// The front-end fills the callbacks in through the retro_set_ functions below before it runs a
// game; `core` exists from a successful load until unload or deinit.
retro_environment_t environment = nullptr;
retro_video_refresh_t video = nullptr;
retro_audio_sample_batch_t audio = nullptr;
retro_input_poll_t input_poll = nullptr;
retro_input_state_t input_state = nullptr;
retro_log_printf_t log_printf = nullptr;
bool input_bitmasks = false;
bool shutdown_asked = false;
std::unique_ptr<vpc::LibretroCore> core;

// The RetroPad's buttons by their place, as the window maps a gamepad's: the bottom one
// (RetroPad B, SDL's A) jumps and the right one (RetroPad A, SDL's B) swings the sword.
struct PadButton {
  unsigned id;
  PadInput input;
};
// Both the polling and the translation in read_pad go through this table, so a button without a
// row here never reaches the game.
constexpr PadButton kPadButtons[] = {
    {RETRO_DEVICE_ID_JOYPAD_B, PadInput::a},
    {RETRO_DEVICE_ID_JOYPAD_A, PadInput::b},
    {RETRO_DEVICE_ID_JOYPAD_Y, PadInput::x},
    {RETRO_DEVICE_ID_JOYPAD_X, PadInput::y},
    {RETRO_DEVICE_ID_JOYPAD_SELECT, PadInput::back},
    {RETRO_DEVICE_ID_JOYPAD_START, PadInput::start},
    {RETRO_DEVICE_ID_JOYPAD_L3, PadInput::left_stick},
    {RETRO_DEVICE_ID_JOYPAD_R3, PadInput::right_stick},
    {RETRO_DEVICE_ID_JOYPAD_L, PadInput::left_shoulder},
    {RETRO_DEVICE_ID_JOYPAD_R, PadInput::right_shoulder},
    {RETRO_DEVICE_ID_JOYPAD_UP, PadInput::dpad_up},
    {RETRO_DEVICE_ID_JOYPAD_DOWN, PadInput::dpad_down},
    {RETRO_DEVICE_ID_JOYPAD_LEFT, PadInput::dpad_left},
    {RETRO_DEVICE_ID_JOYPAD_RIGHT, PadInput::dpad_right},
};

// The entry with a null description ends the list; the front-end is given no count and reads up to
// it.
constexpr retro_input_descriptor kDescriptors[] = {
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_LEFT, "Walk left"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_RIGHT, "Walk right"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_B, "Jump (Alt)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_A, "Swing the sword (Space)"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_START, "Enter: leave the title"},
    {0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_SELECT, "Esc: quit"},
    {0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X, "Walk"},
    {0, 0, 0, 0, nullptr},
};

// A line as print_message forms it, into the front-end's log when it has one.
void log_line(retro_log_level level, const std::string& text) {
  if (log_printf == nullptr) {
    vpc::print_message(text);
    return;
  }
  // The text goes through "%s" and never serves as the format, so a percent sign in a folder's
  // name is printed as it stands.
  const std::string line = std::string(vpc::kMessagePrefix) + vpc::printable(text);
  log_printf(level, "%s\n", line.c_str());
}

// The machine's own lines (a data file read as empty, a sprite not drawn) go to the log too.
void log_machine_line(const std::string& line) {
  if (log_printf != nullptr) log_printf(RETRO_LOG_WARN, "%s\n", line.c_str());
}

void log_core_messages(retro_log_level level) {
  if (!core) return;
  for (const std::string& text : core->take_messages()) log_line(level, text);
}

// On the front-end's screen too, for as long as a player needs to read it.
void show_on_screen(const std::string& text) {
  const std::string line = std::string(vpc::kMessagePrefix) + vpc::printable(text);
  retro_message_ext ext{};
  ext.msg = line.c_str();
  // This duration is in milliseconds, so ten seconds; the plain message below counts its 600 in
  // frames.
  ext.duration = 10000;
  ext.priority = 3;
  ext.level = RETRO_LOG_ERROR;
  ext.target = RETRO_MESSAGE_TARGET_OSD;
  ext.type = RETRO_MESSAGE_TYPE_NOTIFICATION;
  ext.progress = -1;
  // A front-end without the extended message interface answers false, and the older, plainer
  // message is tried instead.
  if (environment(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &ext)) return;
  retro_message plain{line.c_str(), 600};
  environment(RETRO_ENVIRONMENT_SET_MESSAGE, &plain);
}

// The callers are C functions called by the front-end, and an exception must not unwind into it. A
// fault becomes a log line and the value `failed`. std::bad_alloc has to be caught before its base
// class std::exception, or its own message would never be used.
template <typename Result, typename Call>
Result guarded(Result failed, Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    log_line(RETRO_LOG_ERROR, vpc::kOutOfMemoryMessage);
  } catch (const std::exception& fault) {
    log_line(RETRO_LOG_ERROR, fault.what());
  }
  return failed;
}

// The front-end may call this outside retro_run, even when no game is loaded, hence the check of
// `core`. A keycode without a USB usage comes back as 0 and is dropped.
void RETRO_CALLCONV on_key(bool down, unsigned keycode, uint32_t /*character*/,
                           uint16_t /*modifiers*/) {
  const uint16_t usage = vpc::usage_of_retro_key(keycode);
  if (core && usage != 0) core->key_event(usage, down);
}

// Both ways of reading give the same word, with bit n set for the button of libretro id n, so one
// loop translates either. RetroPad A, for instance, is id 8: bit 0x100 in `held` becomes the bit
// of PadInput::b.
vpc::PadState read_pad() {
  vpc::PadState pad;
  uint32_t held = 0;
  // One call fetches all the buttons when the front-end offers the mask; otherwise each of the 14
  // in the table costs a call.
  if (input_bitmasks) {
    // The callback returns a signed 16-bit value, so R3 (id 15) held alone arrives as -32768 and
    // widens to 0xFFFF8000. The extra high bits do no harm, as no id above 15 is tested.
    held =
        static_cast<uint32_t>(input_state(0, RETRO_DEVICE_JOYPAD, 0, RETRO_DEVICE_ID_JOYPAD_MASK));
  } else {
    for (const PadButton& button : kPadButtons) {
      if (input_state(0, RETRO_DEVICE_JOYPAD, 0, button.id) != 0) held |= 1u << button.id;
    }
  }
  for (const PadButton& button : kPadButtons) {
    if ((held & (1u << button.id)) != 0) pad.inputs |= vpc::pad_bit(button.input);
  }
  pad.stick_x =
      input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_X);
  pad.stick_y =
      input_state(0, RETRO_DEVICE_ANALOG, RETRO_DEVICE_INDEX_ANALOG_LEFT, RETRO_DEVICE_ID_ANALOG_Y);
  return pad;
}

// dladdr names the loaded file that contains a given address; a function of this library is
// passed, so the answer is the core's file and not the front-end's program. If the lookup fails,
// the current directory stands in.
std::filesystem::path core_folder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&read_pad), &info) == 0 || info.dli_fname == nullptr)
    return ".";
  return std::filesystem::path(info.dli_fname).parent_path();
}

std::vector<vpc::RequiredFile> required_files() {
  std::vector<vpc::RequiredFile> files;
  for (const DataFile& file : data_files)
    files.push_back({file.name, file.bytes, file.read_exactly});
  return files;
}

// The steps that can refuse the game come first, and the core is made only once a data folder has
// passed the check. The requests after that are optional: a front-end that turns them down still
// gets a running game.
bool load(const retro_game_info* game) {
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  // The pictures are made in this format only, while libretro assumes a 16-bit one until told
  // otherwise, so a refusal has to end the load.
  if (!environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    log_line(RETRO_LOG_ERROR, "the front-end cannot show XRGB8888 pictures");
    return false;
  }
  vpc::CoreDataSearch search;
  // The game may be null because starting without content is allowed. An empty path must count as
  // no content too: setting search.content would keep find_core_data from trying the other
  // folders.
  if (game != nullptr && game->path != nullptr && game->path[0] != '\0')
    search.content = game->path;
  const char* system = nullptr;
  // The call can succeed and still leave a null pointer when no system folder is configured, so
  // the result and the pointer are both tested.
  if (environment(RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &system) && system != nullptr &&
      system[0] != '\0') {
    search.system = system;
  }
  search.core_folder = core_folder();
  const std::vector<vpc::RequiredFile> files = required_files();
  const vpc::CoreData data = vpc::find_core_data(search, files);
  if (!data.folder) {
    log_line(RETRO_LOG_ERROR, data.fault);
    show_on_screen(data.fault);
    return false;
  }
  log_line(RETRO_LOG_INFO, "the game's data: " + data.folder->string());
  core = std::make_unique<vpc::LibretroCore>(*data.folder, program_entry, PK_VERSION,
                                             vpc::data_digest(*data.folder, files));
  shutdown_asked = false;
  // This request carries no data; the returned bool is itself the answer, which read_pad uses at
  // every refresh.
  input_bitmasks = environment(RETRO_ENVIRONMENT_GET_INPUT_BITMASKS, nullptr);
  retro_keyboard_callback keyboard{on_key};
  environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  environment(RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS,
              const_cast<retro_input_descriptor*>(kDescriptors));
  // The states are complete and exact, with nothing for the front-end to work around.
  uint64_t quirks = 0;
  environment(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks);
  log_core_messages(RETRO_LOG_WARN);
  return true;
}

// The poll comes before read_pad, as the input state callback reports what the last poll saw, and
// it is made even without a core because libretro expects one in every run. Picture and sound are
// fetched after core->run, so they belong to the refresh just played.
void run() {
  input_poll();
  if (!core) return;
  const bool going = core->run(read_pad());
  video(core->picture(), kScreenWidth, kScreenHeight, vpc::CorePicture::kPitchBytes);
  const std::span<const int16_t> sound = core->sound();
  // The batch callback counts stereo frames, not samples: 1600 values are 800 frames of left and
  // right.
  if (!sound.empty()) audio(sound.data(), sound.size() / 2);
  log_core_messages(RETRO_LOG_WARN);
  // The game has ended (Esc, or after its last stage): the front-end closes the content.
  if (!going && !shutdown_asked) {
    // The front-end may call retro_run again before it closes the content; the flag keeps the
    // request from being repeated each time.
    shutdown_asked = true;
    environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
  }
}

}  // namespace

RETRO_API unsigned retro_api_version(void) {
  return RETRO_API_VERSION;
}

// libretro makes this call before retro_init, and it may come more than once. The support for
// starting without a game has to be announced here, ahead of any load.
RETRO_API void retro_set_environment(retro_environment_t callback) {
  environment = callback;
  bool no_game = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &no_game);
  retro_log_callback log{};
  if (environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log)) log_printf = log.log;
  // Without a log the sink is cleared, leaving the machine's lines to their default way out.
  vpc::set_message_sink(log_printf != nullptr ? &log_machine_line : nullptr);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t callback) {
  video = callback;
}
// Sound goes out in batches from run, so the callback for single samples is not kept.
RETRO_API void retro_set_audio_sample(retro_audio_sample_t /*callback*/) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t callback) {
  audio = callback;
}
RETRO_API void retro_set_input_poll(retro_input_poll_t callback) {
  input_poll = callback;
}
RETRO_API void retro_set_input_state(retro_input_state_t callback) {
  input_state = callback;
}

RETRO_API void retro_init(void) {}

// The sink points at a function in this library, which the front-end may unload next, so it must
// be taken back here.
RETRO_API void retro_deinit(void) {
  core.reset();
  vpc::set_message_sink(nullptr);
}

// need_fullpath makes the front-end pass a path instead of the file's contents, and load looks at
// nothing else. block_extract keeps it from unpacking archives itself.
RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "Palette Knight";
  info->library_version = PK_VERSION;
  info->valid_extensions = "pcx|fnt|snd|img";
  info->need_fullpath = true;
  info->block_extract = true;
}

// The aspect ratio is that of the screen, not of the pixel counts: 320 by 200 would be 1.6, and
// shown at 4:3 each pixel is 1.2 times as high as it is wide.
RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry.base_width = info->geometry.max_width = kScreenWidth;
  info->geometry.base_height = info->geometry.max_height = kScreenHeight;
  info->geometry.aspect_ratio = 4.0f / 3.0f;
  // The cast comes before the division, so the fraction of the refresh rate is kept.
  info->timing.fps = static_cast<double>(vpc::kTicksPerSecond) / vpc::kRefreshTicks;
  info->timing.sample_rate = vpc::kSampleRate;
}

RETRO_API void retro_set_controller_port_device(unsigned /*port*/, unsigned /*device*/) {}

// Clearing shutdown_asked lets a game that ended, was reset and ends again ask for the shutdown a
// second time.
RETRO_API void retro_reset(void) {
  guarded(false, [] {
    if (core) core->reset();
    shutdown_asked = false;
    return true;
  });
}

RETRO_API void retro_run(void) {
  guarded(false, [] {
    run();
    return true;
  });
}

RETRO_API size_t retro_serialize_size(void) {
  return vpc::kCoreStateBytes;
}

// The front-end's buffer may be larger than asked for; the core is given exactly the first
// kCoreStateBytes, and anything beyond stays untouched.
RETRO_API bool retro_serialize(void* data, size_t size) {
  return guarded(false, [&] {
    if (!core || size < vpc::kCoreStateBytes) return false;
    const bool saved =
        core->save_state(std::span(static_cast<uint8_t*>(data), vpc::kCoreStateBytes));
    log_core_messages(RETRO_LOG_ERROR);
    return saved;
  });
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  return guarded(false, [&] {
    if (!core) return false;
    const bool loaded = core->load_state(std::span(static_cast<const uint8_t*>(data), size));
    log_core_messages(RETRO_LOG_ERROR);
    return loaded;
  });
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned /*index*/, bool /*enabled*/, const char* /*code*/) {}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  return guarded(false, [game] { return load(game); });
}

// The core announces no special content types, so there is nothing this call could load.
RETRO_API bool retro_load_game_special(unsigned /*type*/, const retro_game_info* /*info*/,
                                       size_t /*count*/) {
  return false;
}

// The callbacks stay set for the next load. A key event or a run that arrives in between finds
// `core` empty and does nothing with the game.
RETRO_API void retro_unload_game(void) {
  core.reset();
}

RETRO_API unsigned retro_get_region(void) {
  return RETRO_REGION_NTSC;
}

// Null here and a size of 0 below tell the front-end that there is no save memory for it to keep
// and no memory to inspect.
RETRO_API void* retro_get_memory_data(unsigned /*id*/) {
  return nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned /*id*/) {
  return 0;
}
