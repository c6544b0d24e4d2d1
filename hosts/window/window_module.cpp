// The entry the command line finds in the loaded window-host module.
#include "window/window_host.h"

extern "C" __attribute__((visibility("default"))) void pk_open_window_host(
    const vpc::WindowOptions& options, std::unique_ptr<vpc::Host>& host) {
  host = vpc::make_window_host(options);
}
