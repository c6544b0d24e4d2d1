// The core's data search. The installed data is found from the core's own file through the
// path between the two install folders (PK_DATA_FROM_CORE), so a relocated tree still works.
#include "core_data.h"

namespace vpc {

// The result has one or two entries: the system folder's subfolder when a system folder is known,
// then exactly one installed folder. The system entry is listed without a look at the disk, since
// find_core_data checks each folder's files itself.
std::vector<std::filesystem::path> core_data_folders(const CoreDataSearch& search) {
  std::vector<std::filesystem::path> folders;
  if (search.system) folders.push_back(*search.system / kSystemSubfolder);
  const std::filesystem::path build_tree = search.core_folder / "data";
  // With an error code passed, a path that is missing or cannot be read counts as no directory
  // instead of throwing.
  std::error_code error;
  folders.push_back(std::filesystem::is_directory(build_tree, error)
                        ? build_tree
                        : (search.core_folder / PK_DATA_FROM_CORE).lexically_normal());
  return folders;
}

// Content decides alone: when its folder has a fault the search ends there and does not fall back
// to the other folders.
CoreData find_core_data(const CoreDataSearch& search, std::span<const RequiredFile> files) {
  if (search.content) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::is_directory(*search.content, error)
                                             ? *search.content
                                             : search.content->parent_path();
    const std::string fault = data_folder_fault(folder, files);
    if (fault.empty()) return {folder, ""};
    return {std::nullopt, "the game's data is not in " + folder.string() + " (" + fault + ")"};
  }
  const std::vector<std::filesystem::path> folders = core_data_folders(search);
  std::string first_fault;
  for (const std::filesystem::path& folder : folders) {
    const std::string fault = data_folder_fault(folder, files);
    if (fault.empty()) return {folder, ""};
    // Only the first folder's fault is reported, which is the system folder's when there is one,
    // the same place the advice below names.
    if (first_fault.empty()) first_fault = folder.string() + ": " + fault;
  }
  const std::string where =
      search.system ? (*search.system / kSystemSubfolder).string()
                    : std::string("the front-end's system folder, in ") + kSystemSubfolder + "/";
  return {std::nullopt,
          "the game's data files were not found (" + first_fault + "); put them into " + where};
}

}  // namespace vpc
