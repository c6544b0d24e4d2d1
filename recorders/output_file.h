// An output file of the recorders (trace, recording, WAV): opened before the run, written in
// whole records (a trace line, a stretch of samples) through a buffer of its own, every write
// checked. Opening fails with std::runtime_error (the command line's fault, status 2); a write
// that fails ends the run with MachineStop kWriteFailed, once, and cuts the file back to the end
// of the last record written whole, so that a full disk never leaves half a line. After a
// failure the file takes no more records. A file that can seek can also be cut back to the end
// of a record and go on from there (a recording that goes back to an earlier state).
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vpc {

class OutputFile {
 public:
  // Creates or truncates the file. Throws std::runtime_error "<path>: cannot write (<reason>)".
  explicit OutputFile(std::filesystem::path path);
  ~OutputFile();  // closes the file; what is still buffered is dropped
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // One record, whole: it reaches the file whole or not at all.
  void write(std::string_view record);
  void write(std::span<const uint8_t> record);
  // Puts every record written so far into the file.
  void flush();
  // False for a pipe or a terminal: what is written cannot be written over.
  bool seekable() const { return seekable_; }
  // Writes over bytes written before, from offset on (a header, a count), leaving the end where
  // it is: in the file, or in the buffer where they wait. Nothing on a file that cannot seek.
  // After a failure it is still tried (the header is to match what the file kept), and its own
  // failure is not told again.
  void rewrite_at(uint64_t offset, std::span<const uint8_t> bytes);
  void rewrite_start(std::span<const uint8_t> bytes) { rewrite_at(0, bytes); }
  // Drops every byte from offset on (the end of a record), so that the next record is written
  // there. False, and nothing done, on a file that cannot seek.
  bool cut_back(uint64_t offset);
  // Flushes and closes the file.
  void close();
  bool failed() const { return failed_; }
  // The bytes in the file, all of whole records (those flushed, or kept after a failure).
  uint64_t bytes_in_file() const { return in_file_; }
  // The bytes of every record written so far, in the file or waiting in the buffer.
  uint64_t bytes_written() const { return in_file_ + buffer_.size(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  [[noreturn]] void fail(int error);

  std::filesystem::path path_;
  int fd_ = -1;
  bool seekable_ = false;
  bool failed_ = false;
  uint64_t in_file_ = 0;
  std::string buffer_;
  std::vector<size_t> record_ends_;  // where each buffered record ends in buffer_
};

}  // namespace vpc
