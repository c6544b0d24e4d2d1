// Two names are one file when they lead to the same existing file (links included) or, for
// files not made yet, to the same place.
#include "file_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "machine/ascii_case.h"
#include "machine/dos_names.h"

namespace vpc {
namespace {

namespace fs = std::filesystem;

// The most links followed to a place, as the kernel's own limit for a path.
constexpr int kMostLinks = 40;

// Where a path leads, its links resolved as far as they exist; a link that leads to nothing yet
// is followed to the name an open would create.
fs::path place(const fs::path& path) {
  std::error_code error;
  fs::path at = fs::absolute(path, error).lexically_normal();
  for (int hops = 0; hops < kMostLinks; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(at, error)) || fs::exists(at, error)) break;
    const fs::path target = fs::read_symlink(at, error);
    if (error) break;
    at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
  }
  const fs::path resolved = fs::weakly_canonical(at, error);
  return error ? at : resolved;
}

bool same_file(const fs::path& a, const fs::path& b) {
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

std::string data_file_fault(const std::vector<NamedFile>& outputs, const fs::path& data_folder,
                            const std::vector<std::string>& data_names) {
  const fs::path folder = place(data_folder);
  for (const NamedFile& output : outputs) {
    const fs::path at = place(output.path);
    for (const std::string& name : data_names) {
      const bool opened_as_it =
          at.parent_path() == folder && same_ignoring_case(at.filename().string(), name);
      if (opened_as_it || same_file(output.path, find_in_folder(data_folder, name))) {
        return output.option + " names the game's data file '" + output.path + "'";
      }
    }
  }
  return "";
}

std::string capture_folder_fault(const std::vector<NamedFile>& outputs,
                                 const std::string& capture_folder) {
  const fs::path folder = place(capture_folder);
  for (const NamedFile& output : outputs) {
    const fs::path inside = place(output.path).lexically_relative(folder);
    if (!inside.empty() && *inside.begin() != "..") {
      return output.option + " names a file inside the capture folder '" + capture_folder + "'";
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
