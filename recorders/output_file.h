// An output file of the recorders (trace, recording, WAV): opened before the run, every write
// checked. Opening fails with std::runtime_error (the command line's fault, status 2); a write,
// flush or close that fails ends the run with MachineStop kWriteFailed, once: after a failure
// the file takes nothing more.
#pragma once
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vpc {

class OutputFile {
 public:
  // Creates or truncates the file. Throws std::runtime_error "<path>: cannot write (<reason>)".
  explicit OutputFile(std::filesystem::path path);

  void write(std::string_view bytes);
  void write(std::span<const uint8_t> bytes);
  // Writes over the first bytes of the file (a header). A file that cannot seek (a pipe)
  // keeps what it has.
  void rewrite_start(std::span<const uint8_t> bytes);
  // Writes out the buffer and closes the file.
  void close();
  bool failed() const { return failed_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  [[noreturn]] void fail(int error);

  std::filesystem::path path_;
  std::unique_ptr<std::FILE, Closer> file_;
  bool failed_ = false;
};

}  // namespace vpc
