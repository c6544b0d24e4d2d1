// The window host: SDL2 window, keyboard as PC scan codes, speaker through the sound card,
// emulated time kept in step with the wall clock.
#pragma once
#include <memory>

#include "machine/machine.h"

namespace vpc {

struct WindowOptions {
  int scale = 3;  // window size as a multiple of 320x240 (320x200 without aspect)
  bool fullscreen = false;
  bool aspect = true;  // 4:3 aspect correction
};

// Opens the window (and, if it can, the sound device). Throws MachineStop status 1 with a
// message when no window can be opened.
std::unique_ptr<Host> make_window_host(const WindowOptions& options);

}  // namespace vpc
