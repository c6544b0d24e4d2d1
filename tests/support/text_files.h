// Whole files as text, for the tests' fixtures and outputs.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vpc::testing {

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vpc::testing
