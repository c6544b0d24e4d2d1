// A host part's state as bytes (the speaker renderer's, the core's input): each value's bytes
// appended as they are in memory, and read back with every length checked, the bytes read
// taken off the front.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace vpc {

template <typename T>
void put_value(std::vector<uint8_t>& out, const T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

// False, with nothing taken, when fewer bytes are left than the value has.
template <typename T>
bool get_value(std::span<const uint8_t>& in, T& value) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in = in.subspan(sizeof value);
  return true;
}

}  // namespace vpc
