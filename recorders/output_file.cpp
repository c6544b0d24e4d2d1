// Opening writers' output files with a clear fault.
#include "output_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vpc {

std::ofstream open_output_file(const std::filesystem::path& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    throw std::runtime_error(
        fmt::format("{}: cannot write ({})", path.string(), std::strerror(errno)));
  }
  return file;
}

}  // namespace vpc
