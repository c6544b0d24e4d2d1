// Running the real binary as a child process for the tests: its arguments, optional limits on
// file size and data memory, standard output and error into one file, and a bounded wait.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pk_test {

// A variable that ctest sets (PK_BINARY, PK_DATA_DIR, PK_SOURCE_DIR).
inline std::string test_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set (ctest sets it)");
  return value;
}

struct ChildLimits {
  rlim_t file_bytes = RLIM_INFINITY;  // RLIMIT_FSIZE: a full disk, file by file
  rlim_t data_bytes = RLIM_INFINITY;  // RLIMIT_DATA: the heap
};

// How a child ended.
struct ChildEnd {
  bool timed_out = false;  // killed at the deadline
  int status = -1;         // exit status when it exited
  int signal = 0;          // the signal that ended it, if one did
};

class Child {
 public:
  Child(const std::vector<std::string>& args, const std::filesystem::path& output,
        ChildLimits limits = {}) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int null_in = ::open("/dev/null", O_RDONLY);
      if (fd < 0 || null_in < 0) ::_exit(126);
      ::dup2(null_in, 0);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      // A full disk fails the write; it does not kill the writer.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit file_limit{limits.file_bytes, limits.file_bytes};
      const rlimit data_limit{limits.data_bytes, limits.data_bytes};
      if (limits.file_bytes != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &file_limit);
      if (limits.data_bytes != RLIM_INFINITY) ::setrlimit(RLIMIT_DATA, &data_limit);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void send(int signal_number) const { ::kill(pid_, signal_number); }
  pid_t pid() const { return pid_; }
  bool running() {
    if (ended_) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
      ended_ = true;
      end_ = decode(raw);
    }
    return !ended_;
  }

  // Waits until the child ends, killing it at the deadline.
  ChildEnd wait_for(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running()) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        int raw = 0;
        ::waitpid(pid_, &raw, 0);
        ended_ = true;
        end_ = ChildEnd{true, -1, SIGKILL};
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return end_;
  }

 private:
  static ChildEnd decode(int raw) {
    ChildEnd end;
    if (WIFEXITED(raw)) end.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) end.signal = WTERMSIG(raw);
    return end;
  }

  pid_t pid_ = -1;
  bool ended_ = false;
  ChildEnd end_;
};

// Runs `body` in a forked copy of this process whose files may grow to `file_bytes` (a full
// disk, as RLIMIT_FSIZE makes one), with its standard error through a pipe, which the limit
// does not bind. The status is what body returned, or -1 if the child did not exit.
template <typename Body>
std::pair<int, std::string> run_forked_with_file_limit(rlim_t file_bytes, Body body) {
  int ends[2];
  if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(ends[0]);
    ::dup2(ends[1], 2);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{file_bytes, file_bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(body());
  }
  ::close(ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(n));
  ::close(ends[0]);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, said};
}

}  // namespace pk_test
