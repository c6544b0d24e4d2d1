// Named keys as PC scan-code set 1 bytes: the names a keyboard script may use, shared with the
// window host so that what it records and what a script says mean the same bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vpc {

constexpr uint8_t kScanExtendedPrefix = 0xE0;  // sent before the grey keys and right Alt
constexpr uint8_t kScanBreakBit = 0x80;        // set on the key byte when a key is released

struct NamedKey {
  std::string_view name;
  uint8_t code;   // make code, bit 7 clear
  bool extended;  // preceded by 0xE0
};

inline constexpr std::array<NamedKey, 47> kNamedKeys{
    {{"esc", 0x01, false},    {"space", 0x39, false},   {"alt", 0x38, false},
     {"ralt", 0x38, true},    {"left", 0x4B, true},     {"right", 0x4D, true},
     {"up", 0x48, true},      {"down", 0x50, true},     {"enter", 0x1C, false},
     {"kpleft", 0x4B, false}, {"kpright", 0x4D, false}, {"a", 0x1E, false},
     {"b", 0x30, false},      {"c", 0x2E, false},       {"d", 0x20, false},
     {"e", 0x12, false},      {"f", 0x21, false},       {"g", 0x22, false},
     {"h", 0x23, false},      {"i", 0x17, false},       {"j", 0x24, false},
     {"k", 0x25, false},      {"l", 0x26, false},       {"m", 0x32, false},
     {"n", 0x31, false},      {"o", 0x18, false},       {"p", 0x19, false},
     {"q", 0x10, false},      {"r", 0x13, false},       {"s", 0x1F, false},
     {"t", 0x14, false},      {"u", 0x16, false},       {"v", 0x2F, false},
     {"w", 0x11, false},      {"x", 0x2D, false},       {"y", 0x15, false},
     {"z", 0x2C, false},      {"1", 0x02, false},       {"2", 0x03, false},
     {"3", 0x04, false},      {"4", 0x05, false},       {"5", 0x06, false},
     {"6", 0x07, false},      {"7", 0x08, false},       {"8", 0x09, false},
     {"9", 0x0A, false},      {"0", 0x0B, false}}};

// The key of that name, or nullptr.
const NamedKey* find_named_key(std::string_view name);

// The bytes a press (down) or release of the key sends: the prefix, if any, stays 0xE0 and
// only the key byte gets the break bit.
std::vector<uint8_t> key_bytes(const NamedKey& key, bool down);

}  // namespace vpc
