// What the libraries under SDL print of their own accord: ALSA's and Wayland's lines, which go
// straight to standard error, and SDL's log. While SDL looks for a device they are dropped:
// trying drivers that are not there is how SDL finds one, and the program says the outcome
// itself ("no sound device (...)", "no display: ..."). At any other time each line goes
// through print_message, with the library's name.
#pragma once

namespace vpc {

// Takes over the libraries' messages; called before SDL starts a subsystem. ALSA and Wayland
// are reached through dlopen, so a system without them, or an SDL without them, is no fault.
void route_library_messages();

// While one lives, the libraries' messages are dropped (see above).
class QuietLibraryProbing {
 public:
  QuietLibraryProbing();
  ~QuietLibraryProbing();
  QuietLibraryProbing(const QuietLibraryProbing&) = delete;
  QuietLibraryProbing& operator=(const QuietLibraryProbing&) = delete;
};

}  // namespace vpc
