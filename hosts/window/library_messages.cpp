// The libraries' own messages through print_message, or dropped while SDL probes for devices.
#include "library_messages.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/message.h"

namespace vpc {
namespace {

// How many probes are under way; SDL's audio thread may print while the main thread probes.
std::atomic<int> probing{0};

std::string formatted(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  return text;
}

// Said unless a probe is under way, without the line end the libraries put on some lines.
void say(const char* library, std::string text) {
  if (probing.load() > 0) return;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  print_message(std::string(library) + ": " + text);
}

// The shape of snd_lib_error_handler_t.
void alsa_message(const char* /*file*/, int /*line*/, const char* /*function*/, int error,
                  const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  if (error != 0) text += std::string(" (") + std::strerror(error) + ")";
  say("ALSA", std::move(text));
}

// The shape of wl_log_func_t.
void wayland_message(const char* format, va_list args) {
  say("Wayland", formatted(format, args));
}

void SDLCALL sdl_message(void* /*userdata*/, int /*category*/, SDL_LogPriority /*priority*/,
                         const char* message) {
  say("SDL", message);
}

// A function of a library SDL uses, loading the library if SDL has not yet. The library stays
// loaded for the program's life: it keeps a pointer to our handler.
void* library_function(const char* library, const char* function) {
  void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  return handle == nullptr ? nullptr : dlsym(handle, function);
}

}  // namespace

void route_library_messages() {
  SDL_LogSetOutputFunction(&sdl_message, nullptr);
  using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetAlsaHandler = int (*)(AlsaHandler);
  if (void* set = library_function("libasound.so.2", "snd_lib_error_set_handler")) {
    reinterpret_cast<SetAlsaHandler>(set)(&alsa_message);
  }
  using WaylandHandler = void (*)(const char*, va_list);
  using SetWaylandHandler = void (*)(WaylandHandler);
  if (void* set = library_function("libwayland-client.so.0", "wl_log_set_handler_client")) {
    reinterpret_cast<SetWaylandHandler>(set)(&wayland_message);
  }
}

QuietLibraryProbing::QuietLibraryProbing() {
  ++probing;
}

QuietLibraryProbing::~QuietLibraryProbing() {
  --probing;
}

}  // namespace vpc
