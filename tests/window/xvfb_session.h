// Running the real program as a player would: child processes that are always gone when
// their owner is, an X server of its own under Xvfb, screenshots read back as RGB, and a
// temporary folder per test. Shared by the window tests that start the binary.
#pragma once
#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/text_files.h"

namespace vpc::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string env_or_empty(const char* name);
std::optional<fs::path> find_on_path(const std::string& program);

// This process's environment with some variables replaced ("NAME=value") or removed ("NAME").
std::vector<std::string> environment_with(const std::vector<std::string>& overrides);

// A child process that is always gone when this object is: asked to stop with SIGTERM, then
// killed if it does not.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const fs::path& output);
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit status, or nothing if the process is still running at the deadline.
  std::optional<int> wait_for(std::chrono::milliseconds timeout);
  void terminate();
  void send(int signal_number) const;
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::optional<int> run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const fs::path& output, std::chrono::milliseconds timeout = 20000ms);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  RgbImage crop(int x, int y, int w, int h) const;
};

std::optional<RgbImage> read_png(const fs::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The game's title picture as a headless run captures it while the title waits for its key;
// the run's files go into `dir`.
std::optional<RgbImage> headless_title(const std::string& binary, const std::string& data,
                                       const fs::path& dir);

// evilwm on the display that `env` names, once it has announced itself as the window manager
// and full screen among what it supports; nothing if it has not within 10 s. Its log and the
// root window's properties go into `dir`.
std::unique_ptr<Child> start_evilwm(const std::vector<std::string>& env, const fs::path& dir);

// An X server on a display number it picks itself; its log goes into `dir`.
class XvfbServer {
 public:
  // Empty display() when Xvfb is missing or did not start. `screen`: its size, "WxH".
  explicit XvfbServer(const fs::path& dir, const std::string& screen = "1024x768");
  const std::string& display() const { return display_; }
  // True once the server takes connections: a busy machine can report the display number a
  // little before a client can open it.
  bool answers() const;

 private:
  fs::path dir_;
  std::unique_ptr<Child> server_;
  std::string display_;
};

}  // namespace vpc::testing
