// The pending stop request, kept in lock-free atomics so that a signal handler may set it.
#include "machine/stop_request.h"

#include <atomic>

#include "machine_state.h"

namespace vpc {
namespace {

std::atomic<int> requested_status{0};
std::atomic<const char*> requested_message{nullptr};
static_assert(std::atomic<int>::is_always_lock_free &&
                  std::atomic<const char*>::is_always_lock_free,
              "a signal handler may store only lock-free atomics");

}  // namespace

void request_stop(int status, const char* message) noexcept {
  int none = 0;
  if (requested_status.load() != 0) return;
  requested_message.store(message);
  requested_status.compare_exchange_strong(none, status);
}

void Machine::take_stop_request() {
  // Looked at every refresh: a plain load is far cheaper than the exchange that takes it.
  if (requested_status.load(std::memory_order_relaxed) == 0) return;
  const int status = requested_status.exchange(0);
  if (status == 0) return;
  const char* message = requested_message.exchange(nullptr);
  MachineStop stop(ExitStatus::kNormalEnd, message != nullptr ? message : "");
  stop.status = status;
  throw stop;
}

}  // namespace vpc
