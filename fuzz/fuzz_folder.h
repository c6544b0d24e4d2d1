// The fuzzers' scratch folder: one per process, made with mkdtemp and removed at exit.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace pk_fuzz {

inline const std::filesystem::path& scratch_folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pk-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch_folder(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void write_bytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A little-endian 16-bit word of the input, 0 past its end.
inline int16_t word_at(const uint8_t* data, size_t size, size_t offset) {
  if (offset + 1 >= size) return 0;
  return static_cast<int16_t>(data[offset] | data[offset + 1] << 8);
}

}  // namespace pk_fuzz
