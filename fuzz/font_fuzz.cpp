// Any bytes as the font file and any text: loading the font and drawing the text anywhere on
// or off the page must never read or write outside the glyphs or the page.
#include <cstdint>
#include <string>

#include "assets/font.h"
#include "fuzz/fuzz_folder.h"
#include "machine/machine.h"
#include "video/pages.h"

// Bytes 0-4: x, y and the colour; byte 5: the text's length; then the text (a NUL in it ends
// it early, as in C); the rest is ENG.FNT.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const int16_t x = pk_fuzz::word_at(data, size, 0);
  const int16_t y = pk_fuzz::word_at(data, size, 2);
  const uint8_t colour = data[4];
  const size_t text_bytes = std::min<size_t>(data[5], size - 6);
  const std::string text(reinterpret_cast<const char*>(data + 6), text_bytes);
  const size_t font_at = 6 + text_bytes;
  pk_fuzz::write_bytes(pk_fuzz::scratch_folder() / "ENG.FNT", data + font_at, size - font_at);
  vpc::Machine machine(pk_fuzz::scratch_folder());
  vpc::MachineScope scope(machine);
  create_pages();
  try {
    load_font();
    draw_text(x, y, text.c_str(), colour);
  } catch (const vpc::MachineStop&) {
    // A font file shorter than its 44 glyphs ends the run with its message.
  }
  release_pages();
  return 0;
}
