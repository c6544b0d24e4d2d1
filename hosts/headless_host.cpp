// The headless host: nothing to pace or present, and a key wait that no script byte can end
// stops the run, as on the machine's base host.
#include "headless_host.h"

namespace vpc {

std::unique_ptr<Host> make_headless_host() {
  return std::make_unique<Host>();
}

}  // namespace vpc
