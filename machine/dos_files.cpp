// The DOS file services over the data folder. DOS names are not case-sensitive, so a name that
// is not found as written is looked up again ignoring case. Only regular files are opened (a
// FIFO would wait for ever, a device read without end), and bytes are read when the game asks
// for them, so a file's size costs nothing beyond what is read. The game opens its sound effect
// at every hit, as the original does; the few files closed last keep their descriptors, so such
// an open costs one stat of the path instead of opening the file again.
#include "dos_files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/dos_names.h"
#include "machine/machine.h"
#include "machine/message.h"

namespace vpc {
namespace {

constexpr int kSeekFromCurrent = 1;       // DOS provides it; the game never uses it
constexpr size_t kReadAheadBytes = 4096;  // the window that read_byte reads ahead
constexpr size_t kKeptFiles = 4;          // closed files whose descriptors stay open

[[noreturn]] void data_fault(const std::string& message) {
  throw MachineStop(ExitStatus::kFault, message);
}

// What a file that is not a regular one is, for its message.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something other than a file";
}

// An open regular file, or the fault in the file's own terms.
struct Opened {
  int fd = -1;
  struct stat info {};
  bool missing = false;
  std::string fault;
};

Opened open_regular(const std::filesystem::path& path) {
  Opened opened;
  // Without waiting: a FIFO would wait for a writer before it could be looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    opened.missing = errno == ENOENT;
    opened.fault = fmt::format("cannot open ({})", std::strerror(errno));
    return opened;
  }
  if (::fstat(fd, &opened.info) != 0) {
    opened.fault = fmt::format("cannot open ({})", std::strerror(errno));
  } else if (!S_ISREG(opened.info.st_mode)) {
    opened.fault = fmt::format("is {}, not a file", kind_of(opened.info.st_mode));
  }
  if (!opened.fault.empty()) {
    ::close(fd);
    return opened;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.fd = fd;
  return opened;
}

}  // namespace

FileIdentity FileIdentity::of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_mode, info.st_uid, info.st_gid, info.st_ctim};
}

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && mode == other.mode &&
         owner == other.owner && group == other.group && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

void DosFiles::warn_once(const std::string& name, const std::string& message) {
  if (warned_.insert(name).second) print_message(message);
}

FileHandle DosFiles::open(const std::string& name, bool required) {
  if (!is_plain_file_name(name)) {
    if (!required) return nullptr;
    data_fault(fmt::format("{}: not a plain file name in the data folder", name));
  }
  std::shared_ptr<DosFile> file = reopen_kept(name);
  if (!file) {
    const std::filesystem::path exact = data_dir_ / name;
    const std::filesystem::path path = find_in_folder(data_dir_, name);
    const Opened opened = open_regular(path);
    if (!opened.fault.empty()) {
      if (required) data_fault(fmt::format("{}: {}", name, opened.fault));
      warn_once(name, fmt::format("{}: {}; read as empty", name,
                                  opened.missing ? std::string("missing") : opened.fault));
      return nullptr;
    }
    file = std::make_shared<DosFile>(name, opened.fd, opened.info);
    if (path == exact) file->exact_path = exact.string();
  }
  FileHandle handle = file.get();
  open_.push_back(std::move(file));
  return handle;
}

// The path is looked at as find_in_folder and open would (the name as written, links followed):
// a file removed, replaced, renamed away or changed in its status since is opened afresh, which
// then finds it as it is now. Its bytes are always read from the file itself.
std::shared_ptr<DosFile> DosFiles::reopen_kept(const std::string& name) {
  const auto found =
      std::find_if(kept_.rbegin(), kept_.rend(),
                   [&](const std::shared_ptr<DosFile>& f) { return f->name == name; });
  if (found == kept_.rend()) return nullptr;
  std::shared_ptr<DosFile> file = std::move(*found);
  kept_.erase(std::next(found).base());
  struct stat info {};
  if (::stat(file->exact_path.c_str(), &info) != 0 || !(FileIdentity::of(info) == file->identity))
    return nullptr;
  file->size = info.st_size;
  file->position = 0;
  file->window.clear();
  file->window_start = 0;
  return file;
}

std::vector<std::shared_ptr<DosFile>>::iterator DosFiles::find_open(FileHandle file) {
  const auto found =
      std::find_if(open_.begin(), open_.end(),
                   [&](const std::shared_ptr<DosFile>& f) { return f.get() == file; });
  if (found == open_.end()) data_fault("a file service was given a handle that is not open");
  return found;
}

DosFile& DosFiles::checked(FileHandle file) {
  return **find_open(file);
}

// Up to `bytes` from the file's position on; fewer only at the end of the file.
size_t DosFiles::read_at(DosFile& f, void* buffer, size_t bytes) {
  auto* out = static_cast<uint8_t*>(buffer);
  size_t count = 0;
  while (count < bytes) {
    const ssize_t got = ::pread(f.descriptor.get(), out + count, bytes - count,
                                static_cast<off_t>(f.position + static_cast<int64_t>(count)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) data_fault(fmt::format("{}: cannot read ({})", f.name, std::strerror(errno)));
    if (got == 0) break;
    count += static_cast<size_t>(got);
  }
  return count;
}

void settle_read_stream() {
  if (DosFile* f = read_stream.file)
    f->position = f->window_start + (read_stream.next - f->window.data());
  read_stream = {};
}

size_t DosFiles::read(void* buffer, size_t bytes, FileHandle file, bool required) {
  settle_read_stream();
  if (file == nullptr && !required) {
    std::fill_n(static_cast<uint8_t*>(buffer), bytes, uint8_t{0});
    return 0;
  }
  DosFile& f = checked(file);
  const int64_t wanted = f.position + static_cast<int64_t>(bytes);
  if (required && wanted > f.size) {
    data_fault(fmt::format("{}: file is {} bytes, expected {}", f.name, f.size, wanted));
  }
  const size_t count = read_at(f, buffer, bytes);
  if (count < bytes) {
    if (required) {
      data_fault(fmt::format("{}: file is {} bytes, expected {}", f.name,
                             f.position + static_cast<int64_t>(count), wanted));
    }
    warn_once(f.name, fmt::format("{}: file is {} bytes, expected {}; the rest reads as 0", f.name,
                                  f.position + static_cast<int64_t>(count), wanted));
    std::fill_n(static_cast<uint8_t*>(buffer) + count, bytes - count, uint8_t{0});
  }
  f.position += static_cast<int64_t>(count);
  return count;
}

void DosFiles::seek(FileHandle file, int32_t offset, int origin) {
  settle_read_stream();
  DosFile& f = checked(file);
  int64_t target;
  switch (origin) {
    case kSeekFromStart:
      target = offset;
      break;
    case kSeekFromCurrent:
      target = f.position + offset;
      break;
    case kSeekFromEnd:
      target = f.size + offset;
      break;
    default:
      data_fault(fmt::format("{}: seek with unknown origin {}", f.name, origin));
  }
  if (target < 0 || target > f.size) {
    data_fault(fmt::format("{}: seek to {} outside the file ({} bytes)", f.name, target, f.size));
  }
  f.position = target;
}

int DosFiles::read_byte(FileHandle file) {
  settle_read_stream();
  DosFile& f = checked(file);
  const int64_t in_window = f.position - f.window_start;
  if (in_window < 0 || in_window >= static_cast<int64_t>(f.window.size())) {
    f.window.resize(kReadAheadBytes);
    f.window.resize(read_at(f, f.window.data(), kReadAheadBytes));
    f.window_start = f.position;
    if (f.window.empty()) return -1;
  }
  const uint8_t* next = f.window.data() + (f.position - f.window_start);
  read_stream = {&f, next + 1, f.window.data() + f.window.size()};
  return *next;
}

void DosFiles::require_size(FileHandle file, int32_t min_bytes) {
  const DosFile& f = checked(file);
  if (f.size < min_bytes) {
    data_fault(
        fmt::format("{}: file is {} bytes, expected at least {}", f.name, f.size, min_bytes));
  }
}

void DosFiles::close(FileHandle file) {
  if (file == nullptr) return;
  settle_read_stream();
  const auto found = find_open(file);
  std::shared_ptr<DosFile> closed = std::move(*found);
  open_.erase(found);
  if (closed->exact_path.empty()) return;
  if (kept_.size() == kKeptFiles) kept_.erase(kept_.begin());
  kept_.push_back(std::move(closed));
}

// A state keeps the open files themselves (their handles are the game's) and what moves as
// they are read; a load makes them the open ones again, as they were.
void DosFiles::save(StateWriter& out, std::vector<std::shared_ptr<DosFile>>& files) const {
  out.put<uint64_t>(open_.size());
  for (const std::shared_ptr<DosFile>& f : open_) {
    out.put<uint64_t>(files.size());
    files.push_back(f);
    out.put(f->size);
    out.put(f->position);
    out.put(f->window_start);
    out.put_list<uint8_t>(f->window);
  }
}

void DosFiles::load(StateReader& in, std::span<const std::shared_ptr<DosFile>> files) {
  settle_read_stream();
  std::vector<std::shared_ptr<DosFile>> opened;
  const uint64_t count = in.get<uint64_t>();
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t index = in.get<uint64_t>();
    if (index >= files.size()) throw StateTooShort();
    const std::shared_ptr<DosFile>& f = files[index];
    f->size = in.get<int64_t>();
    f->position = in.get<int64_t>();
    f->window_start = in.get<int64_t>();
    f->window = in.get_list<uint8_t>();
    opened.push_back(f);
    std::erase(kept_, f);
  }
  open_ = std::move(opened);
}

void DosFiles::close_all() {
  settle_read_stream();
  open_.clear();
  kept_.clear();
}

}  // namespace vpc
