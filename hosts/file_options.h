// The files that the command line's options name: each one a file of its own, so that no
// output writes over the keyboard script or over another output.
#pragma once
#include <string>
#include <vector>

namespace vpc {

struct NamedFile {
  std::string option;  // "--trace"
  std::string path;
};

// "--trace and --wav name the same file 'x'" for the first two options (in order) that name
// one file, or "". Special files (/dev/null) may be named more than once.
std::string same_file_fault(const std::vector<NamedFile>& files);

}  // namespace vpc
