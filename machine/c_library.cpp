// The C library's helpers that the game calls: itoa, strlen and memset in their DOS compilers'
// form, on 16-bit values.
#include <cstring>
#include <string>

#include "machine/machine.h"

// As itoa: radix 10 writes a '-' before a negative value's digits; any other radix writes the
// value's 16 bits as an unsigned number. Digits above 9 are lower-case letters.
void format_decimal(int16_t value, char* buffer, int radix) {
  if (radix < 2 || radix > 36) {
    throw vpc::MachineStop(
        vpc::ExitStatus::kFault,
        "format_decimal: radix " + std::to_string(radix) + " is outside 2 to 36");
  }
  const bool negative = radix == 10 && value < 0;
  unsigned magnitude = negative ? static_cast<unsigned>(-static_cast<int>(value))
                                : static_cast<unsigned>(static_cast<uint16_t>(value));
  char digits[17];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix];
    magnitude /= radix;
  } while (magnitude != 0);
  if (negative) *buffer++ = '-';
  while (count > 0) *buffer++ = digits[--count];
  *buffer = '\0';
}

uint16_t string_length(const char* text) {
  return static_cast<uint16_t>(std::strlen(text));
}

void fill_bytes(void* buffer, uint8_t value, size_t count) {
  std::memset(buffer, value, count);
}
