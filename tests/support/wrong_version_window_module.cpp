// A window-host module of an interface version no program has: the loader must refuse it by its
// version alone, never calling its entry (which would end the test's program at once).
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int pk_window_module_version() {
  return 0;
}

extern "C" __attribute__((visibility("default"))) void pk_open_window_host(void*) {
  std::abort();
}
