// Any bytes as a picture file: the decoder must never read or write outside its buffers,
// whatever the header sizes and the code stream say, on the screen path and the page path.
#include <cstdint>

#include "assets/pcx.h"
#include "fuzz/fuzz_folder.h"
#include "machine/machine.h"
#include "video/pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pk_fuzz::write_bytes(pk_fuzz::scratch_folder() / "fuzz.pcx", data, size);
  vpc::Machine machine(pk_fuzz::scratch_folder());
  vpc::MachineScope scope(machine);
  create_pages();
  try {
    load_picture_to_page("fuzz.pcx", kBackPage);
    load_picture_to_screen("fuzz.pcx");
  } catch (const vpc::MachineStop&) {
    // A file shorter than its header and palette ends the run; nothing to check beyond that.
  }
  release_pages();
  return 0;
}
