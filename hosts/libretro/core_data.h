// Where the core finds the game's data: the content when the front-end gives one (the data
// folder itself, or any file in it), else palette-knight/ in the front-end's system folder,
// else the data installed with the core (data/ beside it in the build tree, the game's data
// folder of the installed package). Each folder is checked for every file before the game
// starts.
#pragma once
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/data_folder.h"

namespace vpc {

inline constexpr const char* kSystemSubfolder = "palette-knight";

struct CoreDataSearch {
  std::optional<std::filesystem::path> content;
  std::optional<std::filesystem::path> system;  // the front-end's system folder
  std::filesystem::path core_folder;            // the folder of the core's own file
};

struct CoreData {
  std::optional<std::filesystem::path> folder;
  std::string fault;  // when there is no folder: what was looked for where, in one line
};

CoreData find_core_data(const CoreDataSearch& search, std::span<const RequiredFile> files);

// The folders searched without content, in order.
std::vector<std::filesystem::path> core_data_folders(const CoreDataSearch& search);

}  // namespace vpc
