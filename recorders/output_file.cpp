// Checked writes to the recorders' output files, in whole records.
#include "output_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "machine/machine.h"

namespace vpc {
namespace {

// Records gather up to this many bytes before they are written (as much as stdio would).
constexpr size_t kBufferBytes = 4096;

std::string reason(int error) {
  return error != 0 ? std::strerror(error) : "write failed";
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    throw std::runtime_error(fmt::format("{}: cannot write ({})", path_.string(), reason(errno)));
  }
  seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
  buffer_.reserve(kBufferBytes);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::fail(int error) {
  failed_ = true;
  buffer_.clear();
  record_ends_.clear();
  throw MachineStop(ExitStatus::kWriteFailed,
                    fmt::format("{}: cannot write ({})", path_.string(), reason(error)));
}

void OutputFile::write(std::string_view record) {
  if (failed_ || fd_ < 0 || record.empty()) return;
  if (!buffer_.empty() && buffer_.size() + record.size() > kBufferBytes) flush();
  buffer_.append(record);
  record_ends_.push_back(buffer_.size());
  if (buffer_.size() >= kBufferBytes) flush();
}

void OutputFile::write(std::span<const uint8_t> record) {
  write(std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
}

void OutputFile::flush() {
  if (failed_ || fd_ < 0) return;
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = n < 0 ? errno : 0;
    // Only the records that went in whole stay: the file is cut back to the last one's end (a
    // pipe cannot be, and its reader has seen the bytes anyway).
    size_t whole = 0;
    for (const size_t end : record_ends_) {
      if (end > done) break;
      whole = end;
    }
    if (seekable_ && ::ftruncate(fd_, static_cast<off_t>(in_file_ + whole)) == 0) {
      in_file_ += whole;
    } else {
      in_file_ += done;
    }
    fail(error);
  }
  in_file_ += done;
  buffer_.clear();
  record_ends_.clear();
}

void OutputFile::rewrite_at(uint64_t offset, std::span<const uint8_t> bytes) {
  if (fd_ < 0 || !seekable_) return;
  // The part still in the buffer is changed there, or the flush would write the old bytes over.
  const uint64_t end = offset + bytes.size();
  if (end > in_file_ && !buffer_.empty()) {
    const uint64_t from = std::max(offset, in_file_);
    const uint64_t to = std::min(end, in_file_ + buffer_.size());
    if (from < to) {
      std::copy(bytes.begin() + static_cast<ptrdiff_t>(from - offset),
                bytes.begin() + static_cast<ptrdiff_t>(to - offset),
                buffer_.begin() + static_cast<ptrdiff_t>(from - in_file_));
    }
  }
  const size_t in_file = static_cast<size_t>(std::min(end, in_file_) - std::min(offset, in_file_));
  size_t done = 0;
  while (done < in_file) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, in_file - done, static_cast<off_t>(offset + done));
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (failed_) return;
    fail(n < 0 ? errno : 0);
  }
}

bool OutputFile::cut_back(uint64_t offset) {
  if (!seekable_) return false;
  if (failed_ || fd_ < 0 || offset >= bytes_written()) return true;
  if (offset >= in_file_) {
    buffer_.resize(static_cast<size_t>(offset - in_file_));
    while (!record_ends_.empty() && record_ends_.back() > buffer_.size()) record_ends_.pop_back();
    return true;
  }
  buffer_.clear();
  record_ends_.clear();
  if (::ftruncate(fd_, static_cast<off_t>(offset)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    fail(errno);
  }
  in_file_ = offset;
  return true;
}

void OutputFile::close() {
  if (fd_ < 0) return;
  flush();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !failed_) fail(errno);
}

}  // namespace vpc
