// Switching the display mode through the BIOS video service.
#include "video/video_mode.h"

#include "machine/hardware.h"

// AX goes to the BIOS whole: AH = 0 is the set-mode function, AL the mode itself, so the bare
// mode number is already the right AX.
void set_video_mode(uint16_t mode) {
  bios_video_interrupt(mode);
}
