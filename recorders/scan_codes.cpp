// Looking up named keys and spelling out their make and break bytes.
#include "recorders/scan_codes.h"

namespace vpc {

const NamedKey* find_named_key(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::vector<uint8_t> key_bytes(const NamedKey& key, bool down) {
  std::vector<uint8_t> bytes;
  if (key.extended) bytes.push_back(kScanExtendedPrefix);
  bytes.push_back(down ? key.code : static_cast<uint8_t>(key.code | kScanBreakBit));
  return bytes;
}

}  // namespace vpc
