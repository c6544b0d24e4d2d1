// The folders installed with the program, found from the program's own place, so that the build
// tree, an installed copy and a relocated one all work without a configured path.
#pragma once
#include <filesystem>
#include <vector>

namespace vpc {

// The folder of the running executable, or "." when it cannot be told.
std::filesystem::path program_folder();

// Where the window host module may be: beside the program (the build tree), then the module
// folder of an installed copy (lib/games/palette-knight beside games/).
std::vector<std::filesystem::path> module_folders(const std::filesystem::path& program);

// The data written with the program: data/ beside it in the build tree, else the installed data
// folder (share/games/palette-knight beside games/).
std::filesystem::path installed_data_folder(const std::filesystem::path& program);

}  // namespace vpc
