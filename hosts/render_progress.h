// The progress of a headless run that writes a video, on a terminal: one line, written over as
// the run goes, with the emulated time, the speed against real time and, when the run has an
// end (--until), a bar and the real time still to go. Nothing when standard error is no
// terminal, and the line is wiped when the run ends.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "machine/machine.h"

namespace vpc {

// The line for emulated time t after `real_seconds` of real time:
// "[########------------]  6.2 s of 17.5 s  52x  0:00 left", or "6.2 s  52x" with no end.
// The speed and the time left are left out until a tenth of a second has passed.
std::string progress_line(Ticks t, std::optional<Ticks> until, double real_seconds);

// An observer that draws the line on file descriptor fd at most ten times a second, or nullptr
// when fd is no terminal.
std::unique_ptr<MachineObserver> make_render_progress(int fd, std::optional<Ticks> until);

}  // namespace vpc
