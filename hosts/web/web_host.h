// The web host: the machine in a browser page. At each refresh it keeps emulated time in step
// with the page's clock (yielding to the browser while early), shows the picture in the canvas,
// hands the speaker's sound to Web Audio and queues the page's keys as set 1 bytes.
#pragma once
#include <memory>

#include "machine/machine.h"

namespace vpc {

// Starts listening to the page's keys at once.
std::unique_ptr<Host> make_web_host();

}  // namespace vpc
