// The entries the command line finds in the loaded window-host module, behind C linkage: its
// interface version, and the opening of the window, which hands back a failure in the call's
// struct instead of throwing it across the C frame.
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "window/window_host.h"

namespace {

void fail(vpc::WindowModuleCall& call, int status, std::string_view text) {
  call.status = status;
  const size_t length = std::min(text.size(), sizeof call.message - 1);
  std::copy_n(text.data(), length, call.message);
  call.message[length] = '\0';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int pk_window_module_version() {
  return vpc::kWindowModuleVersion;
}

extern "C" __attribute__((visibility("default"))) void pk_open_window_host(
    vpc::WindowModuleCall* call) noexcept {
  if (call == nullptr || call->options == nullptr) return;
  if (call->version != vpc::kWindowModuleVersion) {
    return fail(*call, vpc::code(vpc::ExitStatus::kFault),
                "the window host was called at another version");
  }
  try {
    call->host = vpc::make_window_host(*call->options).release();
  } catch (const vpc::MachineStop& stop) {
    fail(*call, stop.status, stop.message);
  } catch (const std::bad_alloc&) {
    fail(*call, vpc::code(vpc::ExitStatus::kFault), "cannot open a window: out of memory");
  } catch (const std::exception& error) {
    fail(*call, vpc::code(vpc::ExitStatus::kFault),
         std::string("cannot open a window: ") + error.what());
  }
}
