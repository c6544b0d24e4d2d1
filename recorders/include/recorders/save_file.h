// Save files: a run's moment kept on disk as the movie that leads to it (every keyboard byte
// from power-on, with its emulated time) and the moment itself. Loading one replays the movie
// unseen up to that moment, so a save goes on exactly in any process, build or host that has
// the same program and data. The file names the program's version and the data files' digest,
// and ends with a SHA-256 of all before it, so a damaged or foreign file is refused whole.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/emulated_time.h"
#include "machine/stamped_byte.h"
#include "recorders/sha256.h"

namespace vpc {

struct SaveFile {
  std::string program_version;
  Digest data_digest{};
  Ticks time = 0;                  // the moment: the replay goes live here
  uint32_t rerecords = 0;          // loads in the run it was saved from
  std::vector<StampedByte> movie;  // stamps non-decreasing and all before time
};

// A file that is not a save this program can load; what() is one line naming the file.
class SaveFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest save read: a movie of many hours.
inline constexpr size_t kMaxSaveFileBytes = size_t{16} << 20;

// The file's bytes, and the save in them (throws SaveFileError; `name` is for its messages).
std::vector<uint8_t> encode_save_file(const SaveFile& save);
SaveFile decode_save_file(std::span<const uint8_t> bytes, const std::string& name);

// Reads a regular file up to kMaxSaveFileBytes, checks it against this program and data:
// another version or other data files are refused too.
SaveFile read_save_file(const std::filesystem::path& path, const std::string& program_version,
                        const Digest& data_digest);
// Writes under a temporary name beside path and renames it over path once complete. Throws
// std::runtime_error "<path>: cannot write (<reason>)".
void write_save_file(const std::filesystem::path& path, const SaveFile& save);

// The SHA-256 of some bytes.
Digest sha256(std::span<const uint8_t> bytes);
// A digest in lower-case hex, as messages and a recording's header name it.
std::string hex(const Digest& digest);

}  // namespace vpc
