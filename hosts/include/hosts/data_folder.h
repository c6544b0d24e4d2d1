// Choosing the folder of the game's files and checking it before anything starts: --data DIR;
// else the current folder when it holds every file; else the folder installed with the program.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vpc {

struct RequiredFile {
  std::string name;
  std::uintmax_t bytes;
  bool read_exactly;  // the game reads just these bytes, else at least these and on
};

// The first file of files that folder lacks, with the fault ("hero03.img: file is 1200 bytes,
// expected 2308"), or "" when it holds them all. Names are found as DOS finds them.
std::string data_folder_fault(const std::filesystem::path& folder,
                              std::span<const RequiredFile> files);

struct DataSearch {
  std::optional<std::filesystem::path> given;  // --data
  std::filesystem::path current;
  std::filesystem::path installed;
};

// The folder to read the game from. Throws MachineStop, status 1, with one line that names the
// missing file, the folders searched and --data.
std::filesystem::path find_data_folder(const DataSearch& search,
                                       std::span<const RequiredFile> files);

}  // namespace vpc
