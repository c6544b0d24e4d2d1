// Loading the window host module on demand, so that a headless run never loads the window's
// libraries.
#pragma once
#include <memory>

#include "window/window_host.h"

namespace vpc {

// Loads the module (beside the executable, or in the installed module folder) and opens the
// window. Throws MachineStop (kFault) when the module cannot be loaded or no window opens.
std::unique_ptr<Host> load_window_host(const WindowOptions& options);

}  // namespace vpc
