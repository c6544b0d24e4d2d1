// The headless host: nothing to pace or present; the only decision is to stop a key wait that
// no script byte can end.
#include "headless_host.h"

namespace vpc {
namespace {

class HeadlessHost final : public Host {
 public:
  void idle(Machine&) override { throw MachineStop{4, kNoKeyLeftMessage}; }
};

}  // namespace

std::unique_ptr<Host> make_headless_host() {
  return std::make_unique<HeadlessHost>();
}

}  // namespace vpc
