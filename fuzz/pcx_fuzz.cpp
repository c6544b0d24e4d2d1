// Any bytes as a picture file: the decoder must never read or write outside its buffers,
// whatever the header sizes and the code stream say, on the screen path and the page path.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/pcx.h"
#include "machine/machine.h"
#include "video/pages.h"

namespace {

const std::filesystem::path& fuzz_dir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pk-pcx-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    std::atexit([] { std::filesystem::remove_all(fuzz_dir()); });
    return path;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(fuzz_dir() / "fuzz.pcx", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  vpc::Machine machine(fuzz_dir());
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
