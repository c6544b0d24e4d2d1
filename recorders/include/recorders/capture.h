// --capture: every 70 Hz refresh in mode 0x13 whose picture differs from the last one written
// (in its pixel indices or in the DAC) becomes DIR/NNNNNN-TTTTTTTT.png: N the picture's number
// from 0, T the refresh's emulated time in whole ms.
#pragma once
#include <filesystem>
#include <memory>

#include "machine/machine.h"

namespace vpc {

// Creates the folder if it is missing; throws std::runtime_error when it cannot be made or
// written in, or when it holds pictures of another capture ("<dir>: holds N pictures of another
// capture; use an empty folder"). A picture that cannot be written later ends the run with
// kWriteFailed, or kFault for want of memory; either is told once.
std::unique_ptr<MachineObserver> make_capture_writer(const std::filesystem::path& folder);

}  // namespace vpc
