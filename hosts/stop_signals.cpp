// The stop signals' handler: it files a stop request and puts the default actions back, so
// the next stop signal ends the process at once. Both are async-signal-safe.
#include "stop_signals.h"

#include <csignal>

#include "machine/exit_status.h"
#include "machine/stop_request.h"

namespace vpc {
namespace {

struct StopSignal {
  int number;
  const char* message;
};

constexpr StopSignal kStopSignals[] = {
    {SIGINT, "stopped by SIGINT"},
    {SIGTERM, "stopped by SIGTERM"},
    {SIGHUP, "stopped by SIGHUP"},
};

void on_stop_signal(int number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (const StopSignal& s : kStopSignals) {
    if (s.number == number) request_stop(signal_status(number), s.message);
    // Any stop signal after this one ends the process at once.
    sigaction(s.number, &default_action, nullptr);
  }
}

}  // namespace

void catch_stop_signals() {
  // A reader that goes away (`| head`) makes the next write fail with EPIPE, which the writer
  // reports as the failed write it is, instead of the process dying without a word.
  std::signal(SIGPIPE, SIG_IGN);
  for (const StopSignal& s : kStopSignals) {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(s.number, &action, nullptr);
  }
}

}  // namespace vpc
