// The C library helpers: format_decimal as itoa does it, string_length, fill_bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/machine.h"

namespace vpc {
namespace {

// Only radix 10 is signed. In other radixes the value is taken as 16 unsigned bits, so -1 is
// 65535: "ffff" in hexadecimal and "177777" in octal.
TEST(FormatDecimal, WritesDigitsWithASignForNegativeDecimals) {
  struct Case {
    int16_t value;
    int radix;
    const char* text;
  };
  const Case cases[] = {
      {0, 10, "0"},           {500, 10, "500"},     {-1, 10, "-1"},
      {-32768, 10, "-32768"}, {32767, 10, "32767"}, {255, 16, "ff"},
      {-1, 16, "ffff"},       {5, 2, "101"},        {-32768, 2, "1000000000000000"},
      {35, 36, "z"},          {-1, 8, "177777"},
  };
  for (const Case& c : cases) {
    char buffer[20];
    // With no zero byte left in the buffer, the comparison holds only if format_decimal writes the
    // terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    format_decimal(c.value, buffer, c.radix);
    EXPECT_STREQ(buffer, c.text) << c.value << " radix " << c.radix;
  }
}

// 1 and 37 are the nearest values outside the range; the table above covers both ends, 2 and 36.
TEST(FormatDecimal, ARadixOutside2To36StopsTheRun) {
  char buffer[20];
  EXPECT_THROW(format_decimal(1, buffer, 1), MachineStop);
  EXPECT_THROW(format_decimal(1, buffer, 37), MachineStop);
}

TEST(CLibrary, StringLengthAndFillBytes) {
  EXPECT_EQ(string_length(""), 0);
  EXPECT_EQ(string_length("ENERGY=500"), 10);
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  // The value comes before the count, as in memset. The bytes on either side, 1 and 6, must
  // survive.
  fill_bytes(bytes + 1, 0, 4);
  const uint8_t expected[6] = {1, 0, 0, 0, 0, 6};
  EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

}  // namespace
}  // namespace vpc
