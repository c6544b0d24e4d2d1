// The install layout relative to the executable. The paths from the program's folder come from
// the build (PK_MODULE_FROM_PROGRAM, PK_DATA_FROM_PROGRAM), which installs to the same places.
#include "install_layout.h"

namespace vpc {

std::filesystem::path program_folder() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : exe.parent_path();
}

std::vector<std::filesystem::path> module_folders(const std::filesystem::path& program) {
  return {program, (program / PK_MODULE_FROM_PROGRAM).lexically_normal()};
}

std::filesystem::path installed_data_folder(const std::filesystem::path& program) {
  const std::filesystem::path build_tree = program / "data";
  std::error_code error;
  if (std::filesystem::is_directory(build_tree, error)) return build_tree;
  return (program / PK_DATA_FROM_PROGRAM).lexically_normal();
}

}  // namespace vpc
