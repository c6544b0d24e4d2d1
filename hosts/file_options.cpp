// Two names are one file when they lead to the same existing file (links included) or, for
// files not made yet, to the same place.
#include "file_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vpc {
namespace {

namespace fs = std::filesystem;

// Where a path leads, its links resolved as far as they exist.
fs::path place(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  const fs::path resolved = fs::weakly_canonical(absolute, error);
  return error ? absolute : resolved;
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  const fs::file_status status_a = fs::status(a, error);
  const fs::file_status status_b = fs::status(b, error);
  if (fs::exists(status_a) && fs::exists(status_b)) {
    if (!fs::equivalent(a, b, error)) return false;
    return fs::is_regular_file(status_a) || fs::is_directory(status_a);
  }
  return place(a) == place(b);
}

}  // namespace

std::string same_file_fault(const std::vector<NamedFile>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (same_file(files[i].path, files[j].path)) {
        return files[i].option + " and " + files[j].option + " name the same file '" +
               files[j].path + "'";
      }
    }
  }
  return "";
}

std::string output_fault(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return "";
  }
  if (errno == EEXIST) {
    // Only a plain file is tried: opening and closing a pipe or a device is seen at its other
    // end (a reader would take the close for the end of the output).
    std::error_code error;
    if (!fs::is_regular_file(path, error) && !fs::is_directory(path, error)) return "";
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return "";
    }
  }
  return path + ": cannot write (" + std::strerror(errno) + ")";
}

}  // namespace vpc
