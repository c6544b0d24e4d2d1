// Loading the video recorder on demand, so that only a run with --video loads FFmpeg's
// libraries.
#pragma once
#include <filesystem>
#include <memory>

#include "machine/machine.h"
#include "recorders/video_writer.h"

namespace vpc {

// The recorder linked into the program, else the module beside the executable or in the
// installed module folder, asked for a writer of the file (make_video_writer). Throws
// std::runtime_error "<path>: cannot write (the video recorder ... not found)" when no module
// loads, and what make_video_writer throws.
std::unique_ptr<MachineObserver> load_video_writer(const std::filesystem::path& path,
                                                   const VideoPictures& pictures);

}  // namespace vpc
