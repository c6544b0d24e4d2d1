// DOS file names in a folder of today's disk: a plain name (no folder part), found as written
// or else ignoring case, as DOS names are not case-sensitive.
#pragma once
#include <filesystem>
#include <string>

namespace vpc {

bool is_plain_file_name(const std::string& name);
// The path of name in folder: as written when that exists, else the first entry whose name is
// the same ignoring case, else as written (which then does not exist).
std::filesystem::path find_in_folder(const std::filesystem::path& folder, const std::string& name);

}  // namespace vpc
