// DOS file names looked up in a folder: as written first, then ignoring case.
#include "machine/dos_names.h"

#include "machine/ascii_case.h"

namespace vpc {

bool is_plain_file_name(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos;
}

std::filesystem::path find_in_folder(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path exact = folder / name;
  std::error_code error;
  // A link counts even when it leads nowhere: opening it then says why.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (same_ignoring_case(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

}  // namespace vpc
