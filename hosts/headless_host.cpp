// The headless host: nothing to pace or present. A key wait that no script byte can end stops
// the run, as on the machine's base host, unless the run has an end time of its own: then the
// clock runs on to it, so a recording taken at any moment of play replays up to that moment.
#include "headless_host.h"

namespace vpc {
namespace {

class HeadlessHost final : public Host {
 public:
  void idle(Machine& machine) override {
    if (!machine.until()) Host::idle(machine);
    machine.advance_through_refresh();
  }
};

}  // namespace

std::unique_ptr<Host> make_headless_host() {
  return std::make_unique<HeadlessHost>();
}

}  // namespace vpc
