// The palette table and its upload to the VGA DAC colour registers.
#include "video/palette.h"

#include "machine/hardware.h"
#include "machine/state_memory.h"

uint8_t palette[kPaletteBytes];
KEEP_IN_STATE(palette);

// One write of index 0, then red, green, blue of every entry; the DAC steps on to the next
// colour register by itself after every third byte.
void set_palette(const uint8_t* colours) {
  port_out(kPortDacWriteIndex, 0);
  for (int i = 0; i < kPaletteBytes; i += 3) {
    port_out(kPortDacData, colours[i]);
    port_out(kPortDacData, colours[i + 1]);
    port_out(kPortDacData, colours[i + 2]);
  }
}
