// Child processes, the X server, PNG reading and temporary folders for the window tests.
#include "xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <spng.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

// Starts programs for the window tests, waits for them and reads back what they leave. Child is
// the base: run() wraps one for a single bounded command, while start_evilwm and XvfbServer keep
// one alive for as long as their owner holds it. Output goes to a file rather than a pipe, so
// callers first wait for a command and then read its text or picture. Waiting is done by polling
// against a steady-clock deadline, and failures mostly come back as an empty optional, pointer or
// string.
extern char** environ;

namespace vpc::testing {

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::optional<fs::path> find_on_path(const std::string& program) {
  std::stringstream path(env_or_empty("PATH"));
  for (std::string dir; std::getline(path, dir, ':');) {
    const fs::path candidate = fs::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  // An entry without '=' yields itself whole, because find returns npos; that is how a bare "NAME"
  // matches the variable it removes.
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                      [&](const auto& o) { return name_of(o) == name_of(entry); });
    if (!replaced) env.push_back(entry);
  }
  // Only overrides with a value are added back. With {"A=1", "B"}, an inherited A is replaced by
  // A=1 and an inherited B is simply gone.
  for (const std::string& o : overrides) {
    if (o.find('=') != std::string::npos) env.push_back(o);
  }
  return env;
}

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const fs::path& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must come after the open: descriptor 2 becomes a copy of the new descriptor 1, so both streams
  // share one file offset and do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  // These pointers borrow the strings of argv, which need to live only until the spawn call
  // returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

// Polls with WNOHANG every 20 ms. Once the child is reaped, pid_ becomes -1 and the status is
// kept, so later calls return it at once. A child that never started gives nothing without
// waiting.
std::optional<int> Child::wait_for(std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  while (pid_ > 0) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // Death by signal is reported as a shell does: SIGTERM, 15, gives 143.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      break;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  return status_;
}

void Child::terminate() {
  send(SIGTERM);
}

void Child::send(int signal_number) const {
  if (pid_ > 0) kill(pid_, signal_number);
}

// Clearing pid_ after reaping makes a second call harmless and keeps a signal from reaching an
// unrelated process that got the same number. SIGKILL cannot be caught, so the last waitpid may
// block.
void Child::stop() {
  if (pid_ <= 0) return;
  terminate();
  if (wait_for(3000ms)) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::optional<int> run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const fs::path& output, std::chrono::milliseconds timeout) {
  Child child(argv, env, output);
  if (!child.started()) return std::nullopt;
  // On a timeout the result is empty, and the destructor of the local child then stops the process
  // before run() returns.
  return child.wait_for(timeout);
}

std::unique_ptr<Child> start_evilwm(const std::vector<std::string>& env, const fs::path& dir) {
  auto window_manager =
      std::make_unique<Child>(std::vector<std::string>{"evilwm"}, env, dir / "evilwm.log");
  const Clock::time_point deadline = Clock::now() + 10s;
  while (Clock::now() < deadline) {
    if (run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED"}, env,
            dir / "xprop.txt", 5000ms) == 0) {
      const std::string root = read_text(dir / "xprop.txt");
      if (root.find("window id") != std::string::npos &&
          root.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos) {
        return window_manager;
      }
    }
    std::this_thread::sleep_for(50ms);
  }
  // Giving up destroys window_manager, which stops the process too.
  return nullptr;
}

// The rectangle must lie inside the image; nothing is checked here.
RgbImage RgbImage::crop(int x, int y, int w, int h) const {
  RgbImage part{w, h, {}};
  for (int row = y; row < y + h; ++row) {
    // Three bytes per pixel, rows without padding: in an image 1024 wide, x = 10 and y = 2 start
    // at byte 3 * (2 * 1024 + 10) = 6174.
    const auto begin = rgb.begin() + 3 * (static_cast<ptrdiff_t>(row) * width + x);
    part.rgb.insert(part.rgb.end(), begin, begin + 3 * w);
  }
  return part;
}

std::optional<RgbImage> read_png(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  // Declared after bytes, so the context is freed before the buffer it reads from.
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  spng_ihdr ihdr{};
  size_t size = 0;
  // The order matters: the header is read from the buffer set first. RGB8 makes the size width *
  // height * 3, so 320 by 200 needs 192000 bytes.
  if (bytes.empty() || spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 ||
      spng_get_ihdr(ctx.get(), &ihdr) != 0 ||
      spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size) != 0) {
    return std::nullopt;
  }
  RgbImage image{static_cast<int>(ihdr.width), static_cast<int>(ihdr.height),
                 std::vector<uint8_t>(size)};
  if (spng_decode_image(ctx.get(), image.rgb.data(), size, SPNG_FMT_RGB8, 0) != 0) {
    return std::nullopt;
  }
  return image;
}

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "pk-window-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::optional<RgbImage> headless_title(const std::string& binary, const std::string& data,
                                       const fs::path& dir) {
  const fs::path keys = dir / "keys.txt";
  // The key is set for 1500 and the run ends at 1400, so it is not pressed during the capture.
  std::ofstream(keys) << "# a key that comes after the run has ended\n1500 39\n";
  const fs::path capture = dir / "capture";
  fs::create_directories(capture);
  const std::optional<int> status =
      run({binary, "--headless", "--data", data, "--capture", capture.string(), "--keys",
           keys.string(), "--until", "1400"},
          environment_with({}), dir / "headless.log");
  // Any status other than 3 counts as failure, including the empty one of a timeout.
  if (status != 3) return std::nullopt;
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(capture)) pictures.push_back(entry.path());
  if (pictures.empty()) return std::nullopt;
  // Directory order is unspecified, so the picture whose path sorts last is taken.
  return read_png(*std::max_element(pictures.begin(), pictures.end()));
}

XvfbServer::XvfbServer(const fs::path& dir, const std::string& screen) : dir_(dir) {
  const std::optional<fs::path> xvfb = find_on_path("Xvfb");
  if (!xvfb) return;
  int ready[2];
  if (pipe(ready) != 0) return;
  server_ = std::make_unique<Child>(
      std::vector<std::string>{xvfb->string(), "-displayfd", std::to_string(ready[1]), "-screen",
                               "0", screen + "x24", "-nolisten", "tcp"},
      environment_with({}), dir_ / "xvfb.log");  // the pipe's write end is inherited
  // With the parent's copy closed, read() reports end of file if Xvfb exits early, and the loop
  // below stops instead of waiting out its 10 s.
  close(ready[1]);
  std::string number;
  pollfd wait{ready[0], POLLIN, 0};
  const Clock::time_point deadline = Clock::now() + 10s;
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    // Waking every 200 ms lets the deadline be checked even when nothing arrives.
    if (poll(&wait, 1, 200) <= 0) continue;
    char c = 0;
    if (read(ready[0], &c, 1) != 1) break;
    number += c;
  }
  close(ready[0]);
  // Without the newline the number may be cut short, so display_ stays empty. A full "99\n"
  // becomes ":99".
  if (number.find('\n') == std::string::npos) return;
  display_ = ":" + number.substr(0, number.find('\n'));
}

bool XvfbServer::answers() const {
  if (display_.empty()) return false;
  const Clock::time_point deadline = Clock::now() + 10s;
  while (Clock::now() < deadline) {
    if (run({"xwininfo", "-display", display_, "-root"}, environment_with({"DISPLAY=" + display_}),
            dir_ / "root.txt", 5000ms) == 0)
      return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

}  // namespace vpc::testing
