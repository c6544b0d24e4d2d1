// A temporary folder of one's own: made with mkdtemp under the system's temporary folder, so
// two test runs at once never share a path, and removed with everything in it afterwards.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pk_test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& purpose = "test") {
    std::string pattern = (std::filesystem::temp_directory_path() / ("pk-" + purpose + "-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace pk_test
