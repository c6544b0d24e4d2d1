// Any text as a keyboard script: the parser either names the line and the fault or returns
// bytes whose times never decrease and never lie before the start of the run; a header read
// from it holds only fields in their bounded forms.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "recorders/key_script.h"
#include "recorders/movie_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const std::optional<vpc::MovieHeader> header = vpc::read_movie_header(text)) {
    if (header->version.size() > 32 || header->start_save.size() > 255) std::abort();
    if (!header->data_sha256.empty() && header->data_sha256.size() != 64) std::abort();
  }
  try {
    const std::vector<vpc::ScriptedByte> bytes = vpc::parse_key_script(text, "fuzz.keys");
    vpc::Ticks last = 0;
    for (const vpc::ScriptedByte& b : bytes) {
      if (b.stamp < last) std::abort();
      last = b.stamp;
    }
  } catch (const vpc::KeyScriptError&) {
    // A malformed script is refused with its message; that is the other allowed outcome.
  }
  return 0;
}
