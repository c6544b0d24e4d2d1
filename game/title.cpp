// The title screen: "logo.pcx" until a key is typed, then the palette steps down to black one
// unit a pass, with no wait between the passes.
#include "game/title.h"

#include "assets/pcx.h"
#include "machine/services.h"
#include "video/palette.h"

// A byte that this pass brings down to 0 is counted by the next pass, so a palette whose
// largest value is m fades in m + 1 passes, the last of them uploading all black again.
uint16_t fade_pass(uint8_t* colours) {
  uint16_t count = 0;
  for (int i = 0; i < kPaletteBytes; i++) {
    if (colours[i] != 0)
      colours[i]--;
    else
      count++;
  }
  set_palette(colours);
  return count;
}

void title_screen() {
  load_picture_to_screen("logo.pcx");
  wait_key();
  while (fade_pass(palette) != kPaletteBytes) {
  }
}
