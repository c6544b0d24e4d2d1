// Temporary names beside a file, made new.
#include "temporary_file.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <cerrno>
#include <string>

namespace vpc {
namespace {

// Names tried before giving up: NAME.part, NAME.1.part, ...
constexpr int kTemporaryNames = 100;

}  // namespace

int create_temporary_beside(const std::filesystem::path& path, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
    temporary = path;
    temporary += attempt == 0 ? std::string(".part") : fmt::format(".{}.part", attempt);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary.clear();
  errno = error;
  return -1;
}

}  // namespace vpc
