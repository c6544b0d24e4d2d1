// The window host module is looked for beside the executable (the build tree) and then in the
// library folder of an installed copy. A file that does not load, lacks the entries or says
// another interface version is refused, with its reason, and the next one tried; the first
// that fits is kept loaded for the process.
#include "window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "install_layout.h"
#include "machine/message.h"

namespace vpc {
namespace {

// Why the module at `path` cannot serve, or nothing when it can; its entry then in `entry`.
std::optional<std::string> open_module(const std::filesystem::path& path, OpenWindowHost& entry) {
  // Kept loaded until the process ends: the host's code runs until the very last moment.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return std::string(dlerror());
  const auto version =
      reinterpret_cast<WindowModuleVersion>(dlsym(module, kWindowModuleVersionSymbol));
  if (version == nullptr) return path.string() + ": no interface version";
  if (const int found = version(); found != kWindowModuleVersion) {
    return path.string() + ": interface version " + std::to_string(found) + ", this program's is " +
           std::to_string(kWindowModuleVersion);
  }
  entry = reinterpret_cast<OpenWindowHost>(dlsym(module, kOpenWindowHostSymbol));
  if (entry == nullptr) return path.string() + ": no entry";
  return std::nullopt;
}

OpenWindowHost find_entry() {
  std::string reasons;
  for (const std::filesystem::path& folder : module_folders(program_folder())) {
    const std::filesystem::path candidate = folder / kWindowHostModule;
    if (!std::filesystem::exists(candidate)) continue;
    OpenWindowHost entry = nullptr;
    const std::optional<std::string> refused = open_module(candidate, entry);
    if (!refused) {
      // A file refused before this one is said, with the one that serves instead.
      if (!reasons.empty())
        print_message("window host" + reasons + "; using " + candidate.string());
      return entry;
    }
    reasons += " (" + *refused + ")";
  }
  throw MachineStop(ExitStatus::kFault, std::string("cannot load the window host ") +
                                            kWindowHostModule + reasons + "; use --headless");
}

}  // namespace

std::unique_ptr<Host> load_window_host(const WindowOptions& options) {
  static const OpenWindowHost open_host = find_entry();
  WindowModuleCall call;
  call.options = &options;
  open_host(&call);
  if (call.host == nullptr) {
    MachineStop stop(ExitStatus::kFault, call.message);
    if (call.status != 0) stop.status = call.status;
    throw stop;
  }
  return std::unique_ptr<Host>(call.host);
}

}  // namespace vpc
