// The keys of a US PC/AT keyboard, one table for every host: each key by its physical position
// (the USB HID usage id, which SDL's scancodes are, and the browser's KeyboardEvent.code), the
// name a keyboard script gives it, and the scan-code set 1 bytes the PC keyboard sends for it.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vpc {

constexpr uint8_t kScanExtendedPrefix = 0xE0;  // sent before the grey keys and right Alt
constexpr uint8_t kScanBreakBit = 0x80;        // set on the key byte when a key is released

// A key as the PC keyboard sends it: its set 1 make code, sent after E0 for an extended key.
struct PcKey {
  uint8_t code;   // bit 7 clear
  bool extended;  // preceded by 0xE0
  bool operator==(const PcKey&) const = default;
};

struct KeyEntry {
  uint16_t usage;                // USB HID keyboard page usage id
  std::string_view web_code;     // KeyboardEvent.code
  std::string_view script_name;  // empty: scripts reach the key only by its bytes
  PcKey key;
};

// Every key the machine can receive. F11 and F12 are missing on purpose: they belong to the
// hosts (full screen, screenshot). Print Screen and Pause send sequences of their own and are
// left out too.
std::span<const KeyEntry> pc_keys();

// The entry for a physical key, a browser key code, a script name (in any case: "Esc" is
// "esc") or the bytes of a key; nullptr when the table has none.
const KeyEntry* key_by_usage(uint16_t usage);
const KeyEntry* key_by_web_code(std::string_view code);
const KeyEntry* key_by_script_name(std::string_view name);
const KeyEntry* key_by_pc_key(PcKey key);

// The bytes of a press (E0 first for an extended key, then the make code) or of a release (the
// same with bit 7 set on the key byte only).
std::vector<uint8_t> key_bytes(PcKey key, bool down);

}  // namespace vpc
