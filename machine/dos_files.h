// DOS file reading from the data folder: plain file names only, each file read whole at open
// and kept with its position until it is closed. Every fault stops the run with status 1 and a
// message that names the file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "machine/services.h"

struct DosFile {
  std::string name;
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

namespace vpc {

class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  // nullptr when the file cannot be opened (or the name is not a plain file name) and it is not
  // required; a fault when it is.
  FileHandle open(const std::string& name, bool required);
  // Bytes read; a required read that comes short is a fault and reads nothing.
  size_t read(void* buffer, size_t bytes, FileHandle file, bool required);
  void seek(FileHandle file, int32_t offset, int origin);
  int read_byte(FileHandle file);
  void require_size(FileHandle file, int32_t min_bytes);
  void close(FileHandle file);
  void close_all() { open_.clear(); }

 private:
  DosFile& checked(FileHandle file);

  std::filesystem::path data_dir_;
  std::map<const DosFile*, std::unique_ptr<DosFile>> open_;
};

}  // namespace vpc
