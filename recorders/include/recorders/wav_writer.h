// --wav: the speaker's sound of the whole run as a 16-bit mono PCM WAV at 48000 Hz.
#pragma once
#include <filesystem>
#include <memory>

#include "machine/machine.h"
#include "recorders/wav_file.h"

namespace vpc {

// An observer that renders every speaker port write as it comes and finishes the file when the
// run ends. Opens the file at once: throws std::runtime_error when it cannot; a write that fails
// later ends the run with ExitStatus::kWriteFailed. Sound past max_samples (a WAV's most unless
// a test asks for less) is left out, with one line saying so, and the run goes on.
std::unique_ptr<MachineObserver> make_wav_writer(const std::filesystem::path& path,
                                                 uint32_t max_samples = kMaxWavSamples);

}  // namespace vpc
