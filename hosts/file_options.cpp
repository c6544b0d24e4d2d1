// Two names are one file when they lead to the same existing file (links included) or, for
// files not made yet, to the same place.
#include "file_options.h"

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

}  // namespace vpc
