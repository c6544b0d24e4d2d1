// A request from outside the run, such as a signal handler's, to end it at the next safe
// point: the next 70 Hz refresh or key wait, where the run ends as at any other stop (the
// machine put back, every output finished).
#pragma once

namespace vpc {

// Async-signal-safe: it only stores the status and the message (a string that lives for the
// whole process). The first request stands until a machine takes it.
void request_stop(int status, const char* message) noexcept;

}  // namespace vpc
