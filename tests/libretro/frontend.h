// A small libretro front-end of the tests' own: it opens the core with dlopen, answers its
// environment calls as a front-end does (no display, no sound device), feeds it RetroPad and
// keyboard input and keeps every picture and sample it hands back, so that the core can be
// compared with the headless program and with itself.
#pragma once
#include <libretro.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pk_test {

// The RetroPad's buttons as a mask of RETRO_DEVICE_ID_JOYPAD_* bits.
constexpr uint32_t pad(unsigned id) {
  return uint32_t{1} << id;
}
constexpr uint32_t kPadB = pad(RETRO_DEVICE_ID_JOYPAD_B);
constexpr uint32_t kPadA = pad(RETRO_DEVICE_ID_JOYPAD_A);
constexpr uint32_t kPadStart = pad(RETRO_DEVICE_ID_JOYPAD_START);
constexpr uint32_t kPadSelect = pad(RETRO_DEVICE_ID_JOYPAD_SELECT);
constexpr uint32_t kPadLeft = pad(RETRO_DEVICE_ID_JOYPAD_LEFT);
constexpr uint32_t kPadRight = pad(RETRO_DEVICE_ID_JOYPAD_RIGHT);

constexpr int kWidth = 320;
constexpr int kHeight = 200;

class Frontend {
 public:
  // Opens the core and sets its callbacks; system_folder is what GET_SYSTEM_DIRECTORY gives.
  // Only one front-end at a time: the callbacks are plain functions.
  Frontend(const std::filesystem::path& core, std::filesystem::path system_folder);
  ~Frontend();
  Frontend(const Frontend&) = delete;
  Frontend& operator=(const Frontend&) = delete;

  // retro_load_game with this content path, or with no game.
  bool load(const std::optional<std::filesystem::path>& content);
  // One retro_run with these buttons held and the left stick there.
  void run(uint32_t buttons, int stick_x = 0, int stick_y = 0);
  // A key through the keyboard callback (as the front-end calls it between runs).
  void key(unsigned retro_key, bool down);
  void reset();

  size_t state_size() const;
  std::vector<uint8_t> save_state() const;  // empty when retro_serialize fails
  // The same into a buffer kept by the caller (as a front-end keeps one for run-ahead).
  bool save_state(std::vector<uint8_t>& into) const;
  bool load_state(const std::vector<uint8_t>& state) const;

  // The picture of the last run as XRGB8888, and how many times that run called the video
  // callback.
  const std::vector<uint32_t>& picture() const { return picture_; }
  int video_calls() const { return video_calls_; }
  // Every stereo sample since the last take.
  std::vector<int16_t> take_sound();
  // The same let go, the buffer kept for the next run's (as a front-end keeps its own).
  void drop_sound() { sound_.clear(); }

  // Answer GET_INPUT_BITMASKS (before load).
  void use_bitmasks(bool yes) { bitmasks_ = yes; }
  // Keep a copy of each picture (else the video callback only counts its calls).
  void keep_pictures(bool yes) { keep_pictures_ = yes; }

  const std::vector<std::string>& log() const { return log_; }
  const std::vector<std::string>& screen_messages() const { return screen_messages_; }
  bool shutdown_asked() const { return shutdown_; }
  const std::optional<uint64_t>& quirks() const { return quirks_; }
  const std::vector<retro_input_descriptor>& descriptors() const { return descriptors_; }
  bool keyboard_callback_set() const { return keyboard_ != nullptr; }
  bool no_game_supported() const { return no_game_; }
  retro_system_info system_info() const;
  retro_system_av_info av_info() const;

 private:
  template <typename F>
  F symbol(const char* name) const;
  static bool environment(unsigned command, void* data);
  static void video(const void* data, unsigned width, unsigned height, size_t pitch);
  static size_t audio(const int16_t* data, size_t frames);
  static void input_poll() {}
  static int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id);
  static void log_printf(retro_log_level level, const char* format, ...);

  void* library_ = nullptr;
  // The entry points called at every run or state, looked up once.
  void (*retro_run_)() = nullptr;
  bool (*retro_serialize_)(void*, size_t) = nullptr;
  bool (*retro_unserialize_)(const void*, size_t) = nullptr;
  size_t (*retro_serialize_size_)() = nullptr;
  std::filesystem::path system_folder_;
  std::string system_text_;
  bool loaded_ = false;
  bool bitmasks_ = true;
  bool keep_pictures_ = true;
  uint32_t buttons_ = 0;
  int stick_x_ = 0;
  int stick_y_ = 0;
  std::vector<uint32_t> picture_;
  int video_calls_ = 0;
  std::vector<int16_t> sound_;
  std::vector<std::string> log_;
  std::vector<std::string> screen_messages_;
  bool shutdown_ = false;
  bool no_game_ = false;
  std::optional<uint64_t> quirks_;
  std::vector<retro_input_descriptor> descriptors_;
  std::vector<std::string> descriptor_texts_;
  retro_keyboard_event_t keyboard_ = nullptr;
};

// The core the build made (PK_LIBRETRO_CORE, which ctest sets).
std::filesystem::path core_path();

}  // namespace pk_test
