// The headless host: no window and no sound device; emulated time runs as fast as the machine
// allows and keyboard bytes come only from the script queued at start.
#pragma once
#include <memory>

#include "machine/machine.h"

namespace vpc {

// Its idle ends the run with ExitStatus::kScriptUsedUp: a game waiting for a key after the
// script is used up would wait forever.
std::unique_ptr<Host> make_headless_host();

}  // namespace vpc
