// --record: every keyboard byte that reaches the machine, with its emulated time, written in
// the keyboard script format so that the recording replays exactly, after a header that says
// what it was made with (recorders/movie_header.h).
#pragma once
#include <filesystem>
#include <memory>
#include <ostream>

#include "machine/machine.h"
#include "recorders/movie_header.h"

namespace vpc {

// Opens the file: throws std::runtime_error when it cannot be; a write that fails later ends
// the run with ExitStatus::kWriteFailed.
std::unique_ptr<MachineObserver> make_key_recorder(const std::filesystem::path& path,
                                                   const MovieHeader& header);
// The same into a stream the caller keeps (the web page offers it for download as it grows).
std::unique_ptr<MachineObserver> make_key_recorder(std::ostream& out, const MovieHeader& header);

}  // namespace vpc
