// DOS file reading from the data folder: plain file names only, regular files only, each kept
// open with its position until it is closed and read only as far as the game asks. Every fault
// of a required file stops the run with status 1 and a message that names the file; an optional
// file that cannot be had is warned about once per run and reads as empty. A closed file's
// descriptor is kept for a while: opened again under the same name, and still the same file
// with the same attributes, it is used again without the cost of opening.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "machine/services.h"
#include "state_bytes.h"

namespace vpc {

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// What tells whether a path still leads to the file a descriptor has open, as a fresh open would
// find it: the same file (device and inode) whose status has not changed since. Its ctime moves
// with every write, rename, link, chmod or chown, but two changes within one tick of the file
// clock share a ctime, so the mode and owners are compared as well.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  timespec changed{};
  static FileIdentity of(const struct stat& info);
  bool operator==(const FileIdentity& other) const;
};

}  // namespace vpc

struct DosFile {
  DosFile(std::string file_name, int fd, const struct stat& info)
      : name(std::move(file_name)),
        descriptor(fd),
        size(info.st_size),
        identity(vpc::FileIdentity::of(info)) {}
  std::string name;
  vpc::Descriptor descriptor;
  int64_t size;
  vpc::FileIdentity identity;
  // The path it was opened by when that was the name as written, else empty: only such a file
  // is kept after its close (one found ignoring case is looked up again as the folder is now).
  std::string exact_path;
  int64_t position = 0;
  // A window of the file's bytes read ahead for read_byte, starting at window_start.
  std::vector<uint8_t> window;
  int64_t window_start = 0;
};

namespace vpc {

// Gives the position that read_stream has reached back to its file and empties the stream.
void settle_read_stream();

class DosFiles {
 public:
  explicit DosFiles(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

  // nullptr when the file cannot be opened (or the name is not a plain file name) and it is not
  // required, with a warning once per run; a fault when it is required.
  FileHandle open(const std::string& name, bool required);
  // Bytes read; a required read that comes short is a fault and reads nothing. An optional
  // read (nullptr reads nothing) that comes short warns once per run and fills the rest of
  // the buffer with 0.
  size_t read(void* buffer, size_t bytes, FileHandle file, bool required);
  void seek(FileHandle file, int32_t offset, int origin);
  // The next byte, -1 at the end; the rest of the window then waits in read_stream
  // (services.h), and the file's position stays behind until settle_read_stream.
  int read_byte(FileHandle file);
  void require_size(FileHandle file, int32_t min_bytes);
  void close(FileHandle file);  // nullptr is no file: nothing to close
  void close_all();
  // A state's part: the open files (kept alive in files) and their positions.
  void save(StateWriter& out, std::vector<std::shared_ptr<DosFile>>& files) const;
  void load(StateReader& in, std::span<const std::shared_ptr<DosFile>> files);
  ~DosFiles() { close_all(); }
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

 private:
  // The open file of that handle; a handle that is not open is a fault.
  std::vector<std::shared_ptr<DosFile>>::iterator find_open(FileHandle file);
  DosFile& checked(FileHandle file);
  // A closed file of that name whose path still leads to it unchanged, ready again; else nullptr.
  std::shared_ptr<DosFile> reopen_kept(const std::string& name);
  size_t read_at(DosFile& f, void* buffer, size_t bytes);
  void warn_once(const std::string& name, const std::string& message);

  std::filesystem::path data_dir_;
  std::vector<std::shared_ptr<DosFile>> open_;  // the game has a few open at a time
  // The files closed last, newest at the back, with their descriptors still open.
  std::vector<std::shared_ptr<DosFile>> kept_;
  std::set<std::string> warned_;
};

}  // namespace vpc
