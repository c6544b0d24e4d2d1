// The window host module is looked for beside the executable (the build tree) and then in the
// library folder of an installed copy; the first that loads is kept loaded for the process.
#include "window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "install_layout.h"

namespace vpc {
namespace {

OpenWindowHost find_entry() {
  std::string reasons;
  for (const std::filesystem::path& folder : module_folders(program_folder())) {
    const std::filesystem::path candidate = folder / kWindowHostModule;
    if (!std::filesystem::exists(candidate)) continue;
    // Kept loaded until the process ends: the host's code runs until the very last moment.
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      reasons += std::string(" (") + dlerror() + ")";
      continue;
    }
    if (void* entry = dlsym(module, kOpenWindowHostSymbol)) {
      return reinterpret_cast<OpenWindowHost>(entry);
    }
    reasons += " (" + candidate.string() + ": no entry)";
  }
  throw MachineStop(ExitStatus::kFault, std::string("cannot load the window host ") +
                                            kWindowHostModule + reasons + "; use --headless");
}

}  // namespace

std::unique_ptr<Host> load_window_host(const WindowOptions& options) {
  static const OpenWindowHost open_host = find_entry();
  std::unique_ptr<Host> host;
  open_host(options, host);
  return host;
}

}  // namespace vpc
