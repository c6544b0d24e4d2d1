// The window host's interface: SDL2 window, keyboard as PC scan codes, speaker through the
// sound card, emulated time kept in step with the wall clock. The host itself is a module of
// its own (the only code that links SDL), loaded by the command line only when a window is
// wanted, so a headless run never loads SDL.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "player/settings.h"
#include "recorders/save_file.h"

namespace vpc {

// The refreshes that had a picture not yet shown, and those of them that showed it: the rest
// were held back (late, or a second in one display period). Counted for the pace bench.
struct PresentCounts {
  int64_t new_pictures = 0;
  int64_t presented = 0;
};

struct WindowOptions {
  int scale = 0;  // window size as a multiple of 320x240 (320x200 without aspect); 0: fitted
  bool fullscreen = false;
  bool aspect = true;  // 4:3 aspect correction
  // The rest of the player's settings (file and command line together); its scale, fullscreen
  // and aspect are the three above.
  PlayerSettings player;
  std::optional<std::filesystem::path> settings_file;  // where changes made in play are kept
  std::filesystem::path screenshot_folder{"."};
  // Where the quick-save slots' files go (empty: none), and what a save file names.
  std::filesystem::path slot_folder;
  std::filesystem::path data_folder;                     // for a clip's renderer
  std::filesystem::path clip_program{"/proc/self/exe"};  // the program that renders a clip
  std::string program_version;
  Digest data_digest{};
  PresentCounts* present_counts = nullptr;  // counted into when given
};

// Opens the window (and, if it can, the sound device). Throws MachineStop status 1 with a
// message when no window can be opened.
std::unique_ptr<Host> make_window_host(const WindowOptions& options);

// The module's interface, in the way of libretro's retro_api_version: the module says its
// version first, and the program calls nothing else in a module of another version. The
// version changes with anything the call below or WindowOptions holds.
inline constexpr int kWindowModuleVersion = 4;
using WindowModuleVersion = int (*)();
inline constexpr const char* kWindowModuleVersionSymbol = "pk_window_module_version";

// The one call into the module, through this struct: the module sets either `host` (the
// caller's to own) or `status` and `message`; no exception ever leaves the call.
struct WindowModuleCall {
  int version = kWindowModuleVersion;  // the caller's interface version, checked again inside
  const WindowOptions* options = nullptr;
  Host* host = nullptr;
  int status = 0;  // an exit status when no window opened
  char message[512] = {};
};
using OpenWindowHost = void (*)(WindowModuleCall* call);
inline constexpr const char* kOpenWindowHostSymbol = "pk_open_window_host";
inline constexpr const char* kWindowHostModule = "palette-knight-window.so";

}  // namespace vpc
