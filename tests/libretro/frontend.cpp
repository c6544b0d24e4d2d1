// The tests' front-end: the core's symbols by dlsym, each environment call it makes answered
// or refused as RetroArch would, and its pictures, sound and messages kept for the tests.
#include "frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace pk_test {
namespace {

// The static callbacks get no object from the core, so they reach the front-end through this
// pointer. The constructor sets it and registers them; load and run then enter the core, which
// calls back before returning. Those callbacks answer from fields such as the held buttons and
// store what the core hands over, for the accessors to read afterwards. The object must therefore
// outlive every call into the core.
Frontend* active = nullptr;

}  // namespace

std::filesystem::path core_path() {
  const char* core = std::getenv("PK_LIBRETRO_CORE");
  if (core == nullptr) throw std::runtime_error("PK_LIBRETRO_CORE is not set (ctest sets it)");
  return core;
}

// The cast is unchecked: F must match the entry point's signature in libretro.h exactly, or the
// call through it is undefined.
template <typename F>
F Frontend::symbol(const char* name) const {
  void* found = ::dlsym(library_, name);
  if (found == nullptr) throw std::runtime_error(std::string("the core has no ") + name);
  return reinterpret_cast<F>(found);
}

Frontend::Frontend(const std::filesystem::path& core, std::filesystem::path system_folder)
    : system_folder_(std::move(system_folder)), system_text_(system_folder_.string()) {
  if (active != nullptr) throw std::logic_error("one front-end at a time");
  // RTLD_NOW makes an unresolved function fail here instead of in the middle of a run; RTLD_LOCAL
  // keeps the core's symbols from resolving those of libraries loaded later.
  library_ = ::dlopen(core.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
  // Set before retro_set_environment, because a core may make environment calls from inside it and
  // environment() dereferences this pointer.
  active = this;
  if (symbol<unsigned (*)()>("retro_api_version")() != RETRO_API_VERSION)
    throw std::runtime_error("another libretro API version");
  symbol<void (*)(retro_environment_t)>("retro_set_environment")(&Frontend::environment);
  symbol<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(&Frontend::video);
  symbol<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(&Frontend::audio);
  symbol<void (*)(retro_input_poll_t)>("retro_set_input_poll")(&Frontend::input_poll);
  symbol<void (*)(retro_input_state_t)>("retro_set_input_state")(&Frontend::input_state);
  retro_run_ = symbol<void (*)()>("retro_run");
  retro_serialize_ = symbol<bool (*)(void*, size_t)>("retro_serialize");
  retro_unserialize_ = symbol<bool (*)(const void*, size_t)>("retro_unserialize");
  retro_serialize_size_ = symbol<size_t (*)()>("retro_serialize_size");
  symbol<void (*)()>("retro_init")();
}

// Unloads only a game that load() got accepted. The library is closed after retro_deinit, since
// its code is gone then, and the pointer is cleared last because the core may still call back
// while shutting down.
Frontend::~Frontend() {
  if (loaded_) symbol<void (*)()>("retro_unload_game")();
  symbol<void (*)()>("retro_deinit")();
  ::dlclose(library_);
  active = nullptr;
}

bool Frontend::load(const std::optional<std::filesystem::path>& content) {
  // The game info points into this string, so it has to live until retro_load_game returns. Only
  // the path is passed; the data pointer is null and the size 0.
  const std::string path = content ? content->string() : "";
  retro_game_info game{path.c_str(), nullptr, 0, nullptr};
  loaded_ = symbol<bool (*)(const retro_game_info*)>("retro_load_game")(content ? &game : nullptr);
  return loaded_;
}

void Frontend::run(uint32_t buttons, int stick_x, int stick_y) {
  buttons_ = buttons;
  stick_x_ = stick_x;
  stick_y_ = stick_y;
  // Makes the count that of this run alone; sound is not reset here and adds up over runs until it
  // is taken or dropped.
  video_calls_ = 0;
  retro_run_();
}

void Frontend::key(unsigned retro_key, bool down) {
  if (keyboard_ != nullptr) keyboard_(down, retro_key, 0, 0);
}

void Frontend::reset() {
  symbol<void (*)()>("retro_reset")();
}

size_t Frontend::state_size() const {
  return retro_serialize_size_();
}

std::vector<uint8_t> Frontend::save_state() const {
  std::vector<uint8_t> state;
  if (!save_state(state)) return {};
  return state;
}

bool Frontend::save_state(std::vector<uint8_t>& into) const {
  // The size is asked anew each time; a buffer that already has it is reused without allocating.
  into.resize(state_size());
  return retro_serialize_(into.data(), into.size());
}

bool Frontend::load_state(const std::vector<uint8_t>& state) const {
  return retro_unserialize_(state.data(), state.size());
}

std::vector<int16_t> Frontend::take_sound() {
  return std::exchange(sound_, {});
}

retro_system_info Frontend::system_info() const {
  retro_system_info info{};
  symbol<void (*)(retro_system_info*)>("retro_get_system_info")(&info);
  return info;
}

retro_system_av_info Frontend::av_info() const {
  retro_system_av_info info{};
  symbol<void (*)(retro_system_av_info*)>("retro_get_system_av_info")(&info);
  return info;
}

bool Frontend::environment(unsigned command, void* data) {
  Frontend& f = *active;
  switch (command) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    // The core receives a pointer into the member string, which stays valid as long as the
    // front-end lives.
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
      *static_cast<const char**>(data) = f.system_text_.c_str();
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = &Frontend::log_printf;
      return true;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.no_game_ = *static_cast<const bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS:
      return f.bitmasks_;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard_ = static_cast<const retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS: {
      f.descriptors_.clear();
      f.descriptor_texts_.clear();
      for (auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr;
           ++d) {
        f.descriptors_.push_back(*d);
        f.descriptor_texts_.push_back(d->description);
      }
      // Pointers are set only once all texts are in: a growing vector moves its strings, and a
      // short string's characters move with it, so earlier pointers would dangle.
      for (size_t i = 0; i < f.descriptors_.size(); ++i)
        f.descriptors_[i].description = f.descriptor_texts_[i].c_str();
      return true;
    }
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
      f.quirks_ = *static_cast<const uint64_t*>(data);
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE_EXT:
      f.screen_messages_.push_back(static_cast<const retro_message_ext*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE:
      f.screen_messages_.push_back(static_cast<const retro_message*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      f.shutdown_ = true;
      return true;
    default:
      return false;
  }
}

void Frontend::video(const void* data, unsigned width, unsigned height, size_t pitch) {
  Frontend& f = *active;
  ++f.video_calls_;
  // In libretro a null picture repeats the last one, so the stored copy stays as it was, though
  // the call is counted.
  if (data == nullptr || !f.keep_pictures_) return;  // nothing new, or nothing kept
  if (width != kWidth || height != kHeight) throw std::runtime_error("a picture of another size");
  f.picture_.resize(size_t{kWidth} * kHeight);
  // Rows are copied singly because pitch is in bytes and may exceed the 1280 of a packed row. With
  // a pitch of 2048, row 2 is read at byte 4096 and stored from pixel 640.
  for (unsigned y = 0; y < height; ++y) {
    std::memcpy(f.picture_.data() + size_t{y} * kWidth,
                static_cast<const uint8_t*>(data) + y * pitch, size_t{kWidth} * 4);
  }
}

size_t Frontend::audio(const int16_t* data, size_t frames) {
  // A frame is a left and a right sample, so 100 frames append 200 values.
  active->sound_.insert(active->sound_.end(), data, data + 2 * frames);
  return frames;
}

int16_t Frontend::input_state(unsigned port, unsigned device, unsigned index, unsigned id) {
  const Frontend& f = *active;
  if (port != 0) return 0;
  if (device == RETRO_DEVICE_JOYPAD) {
    if (id == RETRO_DEVICE_ID_JOYPAD_MASK) {
      return f.bitmasks_ ? static_cast<int16_t>(f.buttons_ & 0xFFFF) : 0;
    }
    // With only Start held (id 3) the mask is 8, and 8 >> 3 & 1 gives 1.
    return (f.buttons_ >> id & 1) != 0 ? 1 : 0;
  }
  if (device == RETRO_DEVICE_ANALOG && index == RETRO_DEVICE_INDEX_ANALOG_LEFT) {
    return static_cast<int16_t>(id == RETRO_DEVICE_ID_ANALOG_X ? f.stick_x_ : f.stick_y_);
  }
  return 0;
}

void Frontend::log_printf(retro_log_level /*level*/, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A longer message is cut to 1023 characters and its terminator.
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  active->log_.push_back(line);
}

}  // namespace pk_test
