// Checked writes to the recorders' output files.
#include "output_file.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "machine/machine.h"

namespace vpc {
namespace {

std::string reason(int error) {
  return error != 0 ? std::strerror(error) : "write failed";
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
  errno = 0;
  file_.reset(std::fopen(path_.c_str(), "wb"));
  if (!file_) {
    throw std::runtime_error(fmt::format("{}: cannot write ({})", path_.string(), reason(errno)));
  }
}

void OutputFile::fail(int error) {
  failed_ = true;
  file_.reset();
  throw MachineStop(ExitStatus::kWriteFailed,
                    fmt::format("{}: cannot write ({})", path_.string(), reason(error)));
}

void OutputFile::write(std::string_view bytes) {
  if (!file_ || bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) fail(errno);
}

void OutputFile::write(std::span<const uint8_t> bytes) {
  write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void OutputFile::rewrite_start(std::span<const uint8_t> bytes) {
  if (!file_) return;
  errno = 0;
  if (std::fflush(file_.get()) != 0) fail(errno);
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    if (errno == ESPIPE) return;
    fail(errno);
  }
  write(bytes);
}

void OutputFile::close() {
  if (!file_) return;
  errno = 0;
  const int flushed = std::fflush(file_.get());
  const int flush_error = errno;
  errno = 0;
  const int closed = std::fclose(file_.release());
  if (flushed != 0) fail(flush_error);
  if (closed != 0) fail(errno);
}

}  // namespace vpc
