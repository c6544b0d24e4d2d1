// SIGINT, SIGTERM and SIGHUP: the first asks the run to stop at its next safe point, so that
// every output is finished and the process ends with 128 + the signal's number; a second one
// ends the process at once, as the signal's default does. SIGPIPE is ignored: a write to a
// pipe whose reader is gone fails (status 5, the file named) and the other outputs are finished.
#pragma once

namespace vpc {

// Installs the handlers (and ignores SIGPIPE) for the rest of the process. Called before the window
// host is loaded, so that SDL keeps them instead of turning the signals into a quit event.
void catch_stop_signals();

}  // namespace vpc
