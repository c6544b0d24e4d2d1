// The video module is looked for as the window module is; the first that loads is kept loaded
// for the process, since its thread and its writer live until the run's end.
#include "video_loader.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "install_layout.h"
#include "recorders/video_writer.h"

namespace vpc {
namespace {

// The entry, or nullptr with what was tried in `reasons`.
MakeVideoWriter find_entry(std::string& reasons) {
  if (void* linked = dlsym(RTLD_DEFAULT, kMakeVideoWriterSymbol))
    return reinterpret_cast<MakeVideoWriter>(linked);
  for (const std::filesystem::path& folder : module_folders(program_folder())) {
    const std::filesystem::path candidate = folder / kVideoWriterModule;
    if (!std::filesystem::exists(candidate)) continue;
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      reasons += std::string(": ") + dlerror();
      continue;
    }
    if (void* entry = dlsym(module, kMakeVideoWriterSymbol))
      return reinterpret_cast<MakeVideoWriter>(entry);
    reasons += ": " + candidate.string() + " has no entry";
  }
  if (reasons.empty()) reasons = " not found";
  return nullptr;
}

}  // namespace

std::unique_ptr<MachineObserver> load_video_writer(const std::filesystem::path& path,
                                                   const VideoPictures& pictures) {
  static std::string reasons;
  static const MakeVideoWriter make = find_entry(reasons);
  if (make == nullptr) {
    throw std::runtime_error(path.string() + ": cannot write (the video recorder " +
                             kVideoWriterModule + reasons + ")");
  }
  std::unique_ptr<MachineObserver> writer;
  make(path, pictures, writer);
  return writer;
}

}  // namespace vpc
