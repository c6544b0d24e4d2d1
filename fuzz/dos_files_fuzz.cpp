// Any name looked up in the data folder, then any seeks and reads: a name never reaches
// outside the folder, and reads and seeks never go outside the file.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "machine/machine.h"

namespace {

// A folder of a few files whose names differ in case, a sub-folder and a file beside it.
const std::filesystem::path& data_folder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path data = pk_fuzz::scratch_folder() / "data";
    std::filesystem::create_directories(data / "sub");
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    pk_fuzz::write_bytes(data / "logo.pcx", bytes, sizeof bytes);
    pk_fuzz::write_bytes(data / "ENG.FNT", bytes, 5);
    pk_fuzz::write_bytes(data / "Ok.Snd", bytes, 0);
    pk_fuzz::write_bytes(data / "sub" / "inner.img", bytes, 3);
    pk_fuzz::write_bytes(pk_fuzz::scratch_folder() / "outside.img", bytes, 7);
    return data;
  }();
  return folder;
}

}  // namespace

// Byte 0: the name's length; then the name; then, in fours, operations on the open file:
// an operation byte and a 3-byte offset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t name_bytes = std::min<size_t>(data[0], size - 1);
  const std::string name(reinterpret_cast<const char*>(data + 1), name_bytes);
  vpc::Machine machine(data_folder());
  vpc::MachineScope scope(machine);
  FileHandle file = open_file_if_present(name.c_str());
  // Nothing outside the folder is ever found (the service reads the name up to its NUL).
  const std::string seen = name.c_str();
  if (file != nullptr &&
      (seen.find('/') != std::string::npos || seen.find("..") != std::string::npos))
    ::abort();
  if (file == nullptr) return 0;
  uint8_t buffer[32];
  try {
    for (size_t i = 1 + name_bytes; i + 3 < size; i += 4) {
      const int32_t offset =
          static_cast<int8_t>(data[i + 3]) * 65536 + data[i + 2] * 256 + data[i + 1];
      switch (data[i] % 5) {
        case 0:
          seek_file(file, offset, kSeekFromStart);
          break;
        case 1:
          seek_file(file, offset, kSeekFromEnd);
          break;
        case 2:
          read_byte(file);
          break;
        case 3:
          read_available(buffer, static_cast<size_t>(data[i + 1]) % sizeof buffer, file);
          break;
        default:
          read_block(buffer, 1, static_cast<size_t>(data[i + 1]) % sizeof buffer, file);
          break;
      }
    }
    close_file(file);
  } catch (const vpc::MachineStop&) {
    // A seek outside the file or a short required read ends the run with its message.
  }
  return 0;
}
