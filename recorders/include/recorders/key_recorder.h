// --record: every keyboard byte that reaches the machine, with its emulated time, written in
// the keyboard script format so that the recording replays exactly, after a header that says
// what it was made with (recorders/movie_header.h). When a state is loaded it goes back with the
// run: afterwards it holds the timeline now played, and the header the run's rerecord count; a
// pipe, which cannot go back, says so once and records no more.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "machine/machine.h"
#include "recorders/movie_header.h"

namespace vpc {

// Opens the file: throws std::runtime_error when it cannot be; a write that fails later ends
// the run with ExitStatus::kWriteFailed. A run from a save starts at the save's moment: the
// save's own bytes, stamped before it, are never recorded (the header names the save instead).
std::unique_ptr<MachineObserver> make_key_recorder(const std::filesystem::path& path,
                                                   const MovieHeader& header, Ticks start = 0);
// The same into text the caller keeps (the web page offers it for download as it grows).
std::unique_ptr<MachineObserver> make_text_key_recorder(std::string& text,
                                                        const MovieHeader& header, Ticks start = 0);

}  // namespace vpc
