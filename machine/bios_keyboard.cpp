// Which bytes type a key, and the BIOS key buffer's ring.
#include "bios_keyboard.h"

namespace vpc {

bool types_a_key(uint8_t scan_code) {
  switch (scan_code) {
    case 0xE0:  // prefixes of the grey keys and of Pause
    case 0xE1:
    case 0x1D:  // Ctrl
    case 0x2A:  // left Shift
    case 0x36:  // right Shift
    case 0x38:  // Alt
    case 0x3A:  // Caps Lock
    case 0x45:  // Num Lock
    case 0x46:  // Scroll Lock
      return false;
    default:
      return (scan_code & 0x80) == 0;
  }
}

void BiosKeyBuffer::take_scan_code(uint8_t scan_code) {
  if (!types_a_key(scan_code) || count_ == kCapacity) return;
  keys_[(head_ + count_) % kCapacity] = scan_code;
  ++count_;
}

uint8_t BiosKeyBuffer::pop() {
  const uint8_t key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace vpc
