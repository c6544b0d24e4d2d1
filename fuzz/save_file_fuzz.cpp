// Any bytes as a save file: the reader either refuses them in one line or returns a save whose
// keys never go back in time and all come before its moment, and which writes back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "recorders/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const vpc::SaveFile save = vpc::decode_save_file({data, size}, "fuzz.pks");
    vpc::Ticks last = 0;
    for (const vpc::StampedByte& b : save.movie) {
      if (b.stamp < last || b.stamp > save.time) std::abort();
      last = b.stamp;
    }
    const std::vector<uint8_t> again = vpc::encode_save_file(save);
    const vpc::SaveFile back = vpc::decode_save_file(again, "again.pks");
    if (back.movie != save.movie || back.time != save.time) std::abort();
  } catch (const vpc::SaveFileError& fault) {
    if (std::strchr(fault.what(), '\n') != nullptr) std::abort();
  }
  return 0;
}
