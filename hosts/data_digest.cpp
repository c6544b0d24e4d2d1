// The data folder's digest, read through the same case-blind lookup as the game's opens, a
// chunk at a time (a data file may be larger than the game reads).
#include "data_digest.h"

#include <fstream>
#include <vector>

#include "machine/dos_names.h"
#include "recorders/sha256.h"

namespace vpc {

Digest data_digest(const std::filesystem::path& folder, std::span<const RequiredFile> files) {
  Sha256 hash;
  const auto add = [&](const void* bytes, size_t count) {
    hash.add({static_cast<const uint8_t*>(bytes), count});
  };
  std::vector<char> chunk(65536);
  for (const RequiredFile& file : files) {
    add(file.name.data(), file.name.size());
    std::ifstream in(find_in_folder(folder, file.name), std::ios::binary | std::ios::ate);
    if (!in) continue;
    const uint64_t size = static_cast<uint64_t>(in.tellg());
    in.seekg(0);
    uint8_t header[9] = {0};
    for (int i = 0; i < 8; ++i) header[1 + i] = static_cast<uint8_t>(size >> (8 * i));
    add(header, sizeof header);
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
      add(chunk.data(), static_cast<size_t>(in.gcount()));
  }
  return hash.finish();
}

}  // namespace vpc
