// stat before open, so that the open is only ever of a regular file; O_NONBLOCK and fstat after
// it, so that a file swapped for a FIFO in between cannot block the window either.
#include "settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

namespace vpc {
namespace {

constexpr auto kLockWait = std::chrono::seconds(1);
// Short, so that a saver waiting on another that saves again and again still finds a gap.
constexpr auto kLockRetry = std::chrono::milliseconds(1);

bool is_null_device(const struct stat& info) {
  struct stat null_device {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && info.st_rdev == null_device.st_rdev;
}

// What the file is, when it is no regular file.
std::string kind_of(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a folder, not a file";
  if (S_ISFIFO(info.st_mode)) return "a FIFO, not a file";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device, not a file";
  if (S_ISSOCK(info.st_mode)) return "a socket, not a file";
  return "not a regular file";
}

OpenedSettingsFile refused(std::string why) {
  OpenedSettingsFile result;
  result.state = OpenedSettingsFile::State::refused;
  result.why = std::move(why);
  return result;
}

// nullopt when the file fits, else why it is refused.
std::optional<std::string> refusal(const struct stat& info, SettingsAccess access) {
  if (!S_ISREG(info.st_mode)) return kind_of(info);
  if (static_cast<unsigned long long>(info.st_size) > kMaxSettingsFileBytes) {
    return std::string("larger than ") + kMaxSettingsFileSize + ", the most a settings file may be";
  }
  // No write permission at all is the player's wish that the file stay as it is.
  if (access == SettingsAccess::change && (info.st_mode & 0222) == 0) return "it is read-only";
  return std::nullopt;
}

bool lock(int fd, SettingsAccess access) {
  const int operation = (access == SettingsAccess::read ? LOCK_SH : LOCK_EX) | LOCK_NB;
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(fd, operation) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(kLockRetry);
  }
  return true;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OpenedSettingsFile open_settings_file(const std::filesystem::path& path, SettingsAccess access) {
  // A file renamed over while the lock was awaited is opened again, for the new one's lock.
  for (int attempt = 0;; ++attempt) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return {};
      return refused(std::strerror(errno));
    }
    if (is_null_device(info)) {
      OpenedSettingsFile result;
      result.state = OpenedSettingsFile::State::null_device;
      return result;
    }
    if (auto why = refusal(info, access)) return refused(std::move(*why));

    const int mode = access == SettingsAccess::read ? O_RDONLY : O_RDWR;
    FileDescriptor fd(::open(path.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
      if (errno == ENOENT) return {};
      if (errno == EACCES || errno == EPERM) {
        return refused(access == SettingsAccess::read ? "no permission to read it"
                                                      : "it is read-only");
      }
      if (errno == EROFS) return refused("it is on a read-only file system");
      return refused(std::strerror(errno));
    }
    if (::fstat(fd.get(), &info) != 0) return refused(std::strerror(errno));
    if (auto why = refusal(info, access)) return refused(std::move(*why));
    if (!lock(fd.get(), access) && access == SettingsAccess::change) {
      return refused("another program holds its lock");
    }
    if (::fstat(fd.get(), &info) == 0 && info.st_nlink == 0 && attempt < 3) continue;
    OpenedSettingsFile result;
    result.state = OpenedSettingsFile::State::open;
    result.fd = std::move(fd);
    return result;
  }
}

std::optional<std::string> read_settings_text(int fd) {
  std::string text;
  char buffer[16384];
  off_t offset = 0;
  while (true) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw std::system_error(errno, std::generic_category());
    if (n == 0) return text;
    text.append(buffer, static_cast<size_t>(n));
    offset += n;
    if (text.size() > kMaxSettingsFileBytes) return std::nullopt;
  }
}

}  // namespace vpc
