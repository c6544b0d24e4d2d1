// The digest of the game's data files as found in a data folder: what a save file and a movie
// name, so that a run is only ever replayed on the data it was played with.
#pragma once
#include <filesystem>
#include <span>

#include "hosts/data_folder.h"
#include "recorders/save_file.h"

namespace vpc {

// SHA-256 over each file of the table in order: its name, a NUL, its length (8 bytes) and its
// bytes; a file that cannot be read counts as its name alone.
Digest data_digest(const std::filesystem::path& folder, std::span<const RequiredFile> files);

}  // namespace vpc
