// The DOS file services over the data folder. DOS names are not case-sensitive, so a name that
// is not found as written is looked up again ignoring case.
#include "dos_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/dos_names.h"
#include "machine/machine.h"

namespace vpc {
namespace {

constexpr int kSeekFromCurrent = 1;  // DOS provides it; the game never uses it

[[noreturn]] void data_fault(const std::string& message) {
  throw MachineStop(ExitStatus::kFault, message);
}

// The whole file, or the errno of the failure.
struct ReadResult {
  std::vector<uint8_t> bytes;
  int error = 0;
};

ReadResult read_whole_file(const std::filesystem::path& path) {
  ReadResult result;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) {
    result.error = errno;
    return result;
  }
  std::array<uint8_t, 16384> chunk;
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) {
    result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  if (std::ferror(file.get())) result.error = errno != 0 ? errno : EIO;
  return result;
}

}  // namespace

FileHandle DosFiles::open(const std::string& name, bool required) {
  if (!is_plain_file_name(name)) {
    if (!required) return nullptr;
    data_fault(fmt::format("{}: not a plain file name in the data folder", name));
  }
  ReadResult contents = read_whole_file(find_in_folder(data_dir_, name));
  if (contents.error != 0) {
    if (!required) return nullptr;
    data_fault(fmt::format("{}: cannot open ({})", name, std::strerror(contents.error)));
  }
  auto file = std::make_unique<DosFile>(DosFile{name, std::move(contents.bytes), 0});
  FileHandle handle = file.get();
  open_.emplace(handle, std::move(file));
  return handle;
}

DosFile& DosFiles::checked(FileHandle file) {
  const auto found = open_.find(file);
  if (found == open_.end()) data_fault("a file service was given a handle that is not open");
  return *found->second;
}

size_t DosFiles::read(void* buffer, size_t bytes, FileHandle file, bool required) {
  DosFile& f = checked(file);
  const size_t available = f.bytes.size() - f.position;
  if (required && bytes > available) {
    data_fault(fmt::format("{}: file is {} bytes, expected {}", f.name, f.bytes.size(),
                           f.position + bytes));
  }
  const size_t count = std::min(bytes, available);
  std::copy_n(f.bytes.data() + f.position, count, static_cast<uint8_t*>(buffer));
  f.position += count;
  return count;
}

void DosFiles::seek(FileHandle file, int32_t offset, int origin) {
  DosFile& f = checked(file);
  const auto size = static_cast<int64_t>(f.bytes.size());
  int64_t target;
  switch (origin) {
    case kSeekFromStart:
      target = offset;
      break;
    case kSeekFromCurrent:
      target = static_cast<int64_t>(f.position) + offset;
      break;
    case kSeekFromEnd:
      target = size + offset;
      break;
    default:
      data_fault(fmt::format("{}: seek with unknown origin {}", f.name, origin));
  }
  if (target < 0 || target > size) {
    data_fault(fmt::format("{}: seek to {} outside the file ({} bytes)", f.name, target, size));
  }
  f.position = static_cast<size_t>(target);
}

int DosFiles::read_byte(FileHandle file) {
  DosFile& f = checked(file);
  if (f.position == f.bytes.size()) return -1;
  return f.bytes[f.position++];
}

void DosFiles::require_size(FileHandle file, int32_t min_bytes) {
  const DosFile& f = checked(file);
  if (static_cast<int64_t>(f.bytes.size()) < min_bytes) {
    data_fault(fmt::format("{}: file is {} bytes, expected at least {}", f.name, f.bytes.size(),
                           min_bytes));
  }
}

void DosFiles::close(FileHandle file) {
  checked(file);
  open_.erase(file);
}

}  // namespace vpc
