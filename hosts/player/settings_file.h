// The settings file on disk, for the reader and the write-back alike: opened only when it is a
// regular file (a link is followed to one), so that a FIFO, a device or a folder is never
// opened, read or written; read up to a limit; and locked, shared to read and exclusive to
// change, so that two windows saving at once never lose each other's change.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vpc {

// No settings file is anywhere near this; a larger one is not read.
inline constexpr size_t kMaxSettingsFileBytes = 1 << 20;
inline constexpr const char* kMaxSettingsFileSize = "1 MiB";

// An open descriptor, closed with the object.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

struct OpenedSettingsFile {
  enum class State {
    open,         // fd is the file
    missing,      // no file (or a link to none)
    null_device,  // the null device, the player's way of saying "never save my settings"
    refused,      // why: not a regular file, too large, no permission...
  } state = State::missing;
  FileDescriptor fd;
  std::string why;  // for refused, in the file's own terms: "a FIFO", "it is read-only"...
};

enum class SettingsAccess { read, change };

// Opens the file for reading, or for reading and writing (refusing a file without write
// permission, even to root), and takes its lock: shared to read, exclusive to change, waiting
// a second at most (a reader that waited in vain reads anyway). Never blocks, never opens
// anything but a regular file, and refuses one over kMaxSettingsFileBytes.
OpenedSettingsFile open_settings_file(const std::filesystem::path& path, SettingsAccess access);

// The whole file, read from its start; nothing when it has grown past the limit. Throws
// std::system_error when a read fails.
std::optional<std::string> read_settings_text(int fd);

}  // namespace vpc
