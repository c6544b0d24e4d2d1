// --trace: the machine's events as JSON lines, {"t":<ms>,"ev":"<name>",...}, in the order they
// happen, flushed when the run ends.
#pragma once
#include <filesystem>
#include <memory>

#include "machine/machine.h"

namespace vpc {

// Opens the file: throws std::runtime_error when it cannot be; a write that fails later ends
// the run with ExitStatus::kWriteFailed.
std::unique_ptr<MachineObserver> make_trace_writer(const std::filesystem::path& path);

}  // namespace vpc
