// The flat bytes of a machine state: each part of the machine appends its registers and memory
// in a fixed order, and reads them back in the same order. A state is only ever loaded by the
// process that took it, so values are kept as they are in memory; the reader still checks
// every length, and a state that runs short is refused whole.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace vpc {

class StateWriter {
 public:
  explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}
  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    put_bytes({reinterpret_cast<const uint8_t*>(&value), sizeof value});
  }
  void put_bytes(std::span<const uint8_t> bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
  }
  // A length-counted run of values.
  template <typename T>
  void put_list(std::span<const T> values) {
    put<uint64_t>(values.size());
    put_bytes({reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes()});
  }

 private:
  std::vector<uint8_t>& out_;
};

struct StateTooShort : std::runtime_error {
  StateTooShort() : std::runtime_error("machine state ends early") {}
};

class StateReader {
 public:
  explicit StateReader(std::span<const uint8_t> in) : in_(in) {}
  template <typename T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    get_bytes({reinterpret_cast<uint8_t*>(&value), sizeof value});
    return value;
  }
  // Straight into the object, for one too large to copy on the stack.
  template <typename T>
  void get_into(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    get_bytes({reinterpret_cast<uint8_t*>(&value), sizeof value});
  }
  void get_bytes(std::span<uint8_t> out) {
    if (out.size() > in_.size() - at_) throw StateTooShort();
    if (out.empty()) return;
    std::memcpy(out.data(), in_.data() + at_, out.size());
    at_ += out.size();
  }
  template <typename T>
  std::vector<T> get_list() {
    const uint64_t count = get<uint64_t>();
    if (count > (in_.size() - at_) / sizeof(T)) throw StateTooShort();
    std::vector<T> values(count);
    get_bytes({reinterpret_cast<uint8_t*>(values.data()), values.size() * sizeof(T)});
    return values;
  }
  bool at_end() const { return at_ == in_.size(); }
  // What is left to read.
  std::span<const uint8_t> rest() const { return in_.subspan(at_); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

}  // namespace vpc
