// The VGA's mode set and DAC write sequence.
#include "vga.h"

#include "vga_default_palette.h"

namespace vpc {

Vga::Vga() : dac_(vga_default_palette()) {}

void Vga::set_mode(uint8_t mode, bool keep_memory) {
  mode_ = mode;
  if (mode != kModeGraphics) return;  // text mode shows neither the frame memory nor the DAC
  if (!keep_memory) memory_.fill(0);
  dac_ = vga_default_palette();
  index_ = 0;
  component_ = 0;
}

void Vga::set_write_index(uint8_t index) {
  index_ = index;
  component_ = 0;
}

void Vga::write_data(uint8_t value) {
  dac_[3 * index_ + component_] = value & 0x3F;
  if (++component_ == 3) {
    component_ = 0;
    ++index_;  // uint8_t: 255 wraps to 0
  }
}

}  // namespace vpc
