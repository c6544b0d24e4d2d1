// The VGA as the game programs it: the BIOS mode, the mode 0x13 frame memory and the DAC with
// its write index and red/green/blue sub-step.
#pragma once
#include <array>
#include <cstdint>

#include "machine/screen.h"

namespace vpc {

class Vga {
 public:
  Vga();

  // The BIOS mode set. Mode 0x13 clears the frame memory (unless keep_memory), loads the
  // default palette and resets the DAC's write position; text mode leaves them as they are.
  void set_mode(uint8_t mode, bool keep_memory);
  void set_write_index(uint8_t index);
  // Stores a 6-bit component at the write position and steps on, after blue to the next
  // entry (255 wraps to 0).
  void write_data(uint8_t value);

  uint8_t mode() const { return mode_; }
  uint8_t write_index() const { return index_; }
  std::array<uint8_t, kVideoMemoryBytes>& memory() { return memory_; }
  const std::array<uint8_t, kVideoMemoryBytes>& memory() const { return memory_; }
  const std::array<uint8_t, kDacBytes>& dac() const { return dac_; }

 private:
  uint8_t mode_ = kModeText;
  uint8_t index_ = 0;
  uint8_t component_ = 0;  // 0 red, 1 green, 2 blue
  std::array<uint8_t, kVideoMemoryBytes> memory_{};
  std::array<uint8_t, kDacBytes> dac_{};
};

}  // namespace vpc
