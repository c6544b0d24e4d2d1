// --wav: the speaker's sound of the whole run as a 16-bit mono PCM WAV at 48000 Hz.
#pragma once
#include <filesystem>
#include <memory>

#include "machine/machine.h"

namespace vpc {

// An observer that renders every speaker port write as it comes and finishes the file when the
// run ends. Opens the file at once: throws std::runtime_error when it cannot; a write that fails
// later ends the run with ExitStatus::kWriteFailed.
std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path);

}  // namespace vpc
