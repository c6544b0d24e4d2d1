// The BIOS keyboard buffer: the handler that vector 9 holds at power-on turns make codes of
// keys that type something into entries of a small ring buffer, which wait_key reads.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace vpc {

// Whether the scan code byte types a key: make codes do, except modifier and lock keys on their
// own; break codes and the 0xE0/0xE1 prefixes do not.
bool types_a_key(uint8_t scan_code);

class BiosKeyBuffer {
 public:
  static constexpr size_t kCapacity = 15;  // the BIOS's 16-word ring keeps one slot free

  // A key typed into a full buffer is dropped (the real BIOS beeps).
  void take_scan_code(uint8_t scan_code);
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  uint8_t pop();

 private:
  std::array<uint8_t, kCapacity> keys_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace vpc
