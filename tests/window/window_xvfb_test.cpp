// The real window on a virtual X server: the game's title picture, shown while it waits for its
// key, must be on the screen pixel for pixel as the headless run captures it; the window has
// the size asked for, and ending the process (as closing the window does) leaves status 255.
// Both SDL's own choice of renderer (OpenGL under Xvfb) and its software renderer are checked.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <spng.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define PK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PK_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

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

// This process's environment with some variables replaced.
std::vector<std::string> environment_with(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::string name = entry.substr(0, entry.find('='));
    const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) {
      return o.substr(0, o.find('=')) == name;
    });
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), overrides.begin(), overrides.end());
  return env;
}

// A child process that is always gone when this object is: asked to stop with SIGTERM, then
// killed if it does not.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const fs::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // The exit status, or nothing if the process is still running at the deadline.
  std::optional<int> wait_for(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    while (pid_ > 0) {
      int raw = 0;
      const pid_t done = waitpid(pid_, &raw, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        break;
      }
      if (Clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }

  void terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

  void stop() {
    if (pid_ <= 0) return;
    terminate();
    if (wait_for(3000ms)) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

std::optional<int> run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       const fs::path& output, std::chrono::milliseconds timeout = 20000ms) {
  Child child(argv, env, output);
  if (!child.started()) return std::nullopt;
  return child.wait_for(timeout);
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;

  RgbImage crop(int x, int y, int w, int h) const {
    RgbImage part{w, h, {}};
    for (int row = y; row < y + h; ++row) {
      const auto begin = rgb.begin() + 3 * (static_cast<ptrdiff_t>(row) * width + x);
      part.rgb.insert(part.rgb.end(), begin, begin + 3 * w);
    }
    return part;
  }
};

std::optional<RgbImage> read_png(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  spng_ihdr ihdr{};
  size_t size = 0;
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

// The number after "label" in xwininfo's report.
std::optional<int> xwininfo_field(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(report.c_str() + at + label.size());
}

struct WindowPlace {
  int x, y, w, h;
};

// The renderer SDL is asked for; empty for its own choice.
class XvfbWindow : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    xvfb_ = find_on_path("Xvfb");
    if (!xvfb_) GTEST_SKIP() << "Xvfb is not installed";
#ifdef PK_ADDRESS_SANITIZER
    // Mesa's driver is unloaded when SDL closes the display, before the leak check at exit,
    // so its leaks no longer carry its library's name and cannot be suppressed by it.
    if (GetParam().empty()) GTEST_SKIP() << "OpenGL through Mesa is not leak-checkable";
#endif
    binary_ = env_or_empty("PK_BINARY");
    data_ = env_or_empty("PK_DATA_DIR");
    ASSERT_TRUE(fs::exists(binary_)) << "PK_BINARY: " << binary_;
    ASSERT_TRUE(fs::exists(fs::path(data_) / "logo.pcx")) << "PK_DATA_DIR: " << data_;
    dir_ = fs::temp_directory_path() / ("pk-xvfb-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  void TearDown() override {
    server_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the X server on a display number it picks itself and reports when ready.
  std::string start_server() {
    int ready[2];
    if (pipe(ready) != 0) return "";
    server_ = std::make_unique<Child>(
        std::vector<std::string>{xvfb_->string(), "-displayfd", std::to_string(ready[1]), "-screen",
                                 "0", "1024x768x24", "-nolisten", "tcp"},
        environment_with({}), dir_ / "xvfb.log");  // the pipe's write end is inherited
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    const Clock::time_point deadline = Clock::now() + 10s;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      if (poll(&wait, 1, 200) <= 0) continue;
      char c = 0;
      if (read(ready[0], &c, 1) != 1) break;
      number += c;
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) return "";
    return ":" + number.substr(0, number.find('\n'));
  }

  std::vector<std::string> x_env(const std::string& display) const {
    std::vector<std::string> overrides = {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                                          "SDL_AUDIODRIVER=dummy"};
    if (!GetParam().empty()) {
      overrides.push_back("SDL_RENDER_DRIVER=" + GetParam());
      // Keeps SDL from drawing the software renderer's window surface through OpenGL.
      overrides.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    }
    return environment_with(overrides);
  }

  // True once the server takes connections: a busy machine can report the display number a
  // little before a client can open it.
  bool server_answers(const std::string& display) const {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      if (run({"xwininfo", "-display", display, "-root"}, x_env(display), dir_ / "root.txt",
              5000ms) == 0)
        return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  std::optional<WindowPlace> find_window(const std::string& display) const {
    const Clock::time_point deadline = Clock::now() + 10s;
    while (Clock::now() < deadline) {
      const fs::path out = dir_ / "xwininfo.txt";
      if (run({"xwininfo", "-display", display, "-name", "Palette Knight"}, x_env(display), out,
              5000ms) == 0) {
        const std::string report = read_text(out);
        const auto x = xwininfo_field(report, "Absolute upper-left X:");
        const auto y = xwininfo_field(report, "Absolute upper-left Y:");
        const auto w = xwininfo_field(report, "Width:");
        const auto h = xwininfo_field(report, "Height:");
        if (x && y && w && h) return WindowPlace{*x, *y, *w, *h};
      }
      std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
  }

  std::optional<RgbImage> screenshot(const std::string& display, const WindowPlace& place) const {
    const fs::path shot = dir_ / "screen.png";
    fs::remove(shot);
    if (run({"import", "-display", display, "-window", "root", "PNG24:" + shot.string()},
            x_env(display), dir_ / "import.log") != 0) {
      return std::nullopt;
    }
    const std::optional<RgbImage> root = read_png(shot);
    if (!root || place.x + place.w > root->width || place.y + place.h > root->height) {
      return std::nullopt;
    }
    return root->crop(place.x, place.y, place.w, place.h);
  }

  // The headless run's last picture before its key: the title while it waits.
  std::optional<RgbImage> headless_title() const {
    const fs::path keys = dir_ / "keys.txt";
    std::ofstream(keys) << "# a key that comes after the run has ended\n1500 39\n";
    const fs::path capture = dir_ / "capture";
    fs::create_directories(capture);
    const std::optional<int> status =
        run({binary_, "--headless", "--data", data_, "--capture", capture.string(), "--keys",
             keys.string(), "--until", "1400"},
            environment_with({}), dir_ / "headless.log");
    EXPECT_EQ(status, 3) << read_text(dir_ / "headless.log");
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(capture)) pictures.push_back(entry.path());
    if (pictures.empty()) return std::nullopt;
    return read_png(*std::max_element(pictures.begin(), pictures.end()));
  }

  std::optional<fs::path> xvfb_;
  std::string binary_;
  std::string data_;
  fs::path dir_;
  std::unique_ptr<Child> server_;
};

TEST_P(XvfbWindow, ShowsTheTitleExactlyAsTheHeadlessCaptureAndQuitsCleanly) {
  const std::optional<RgbImage> expected = headless_title();
  ASSERT_TRUE(expected) << "no headless capture";
  ASSERT_EQ(expected->width, 320);
  ASSERT_NE(std::count(expected->rgb.begin(), expected->rgb.end(), expected->rgb[0]),
            static_cast<ptrdiff_t>(expected->rgb.size()))
      << "the capture is one flat colour, not the title";

  const std::string display = start_server();
  ASSERT_FALSE(display.empty()) << read_text(dir_ / "xvfb.log");
  ASSERT_TRUE(server_answers(display)) << read_text(dir_ / "xvfb.log");
  Child game({binary_, "--data", data_, "--scale", "1", "--no-aspect"}, x_env(display),
             dir_ / "game.log");
  ASSERT_TRUE(game.started());
  const std::optional<WindowPlace> place = find_window(display);
  ASSERT_TRUE(place) << read_text(dir_ / "game.log") << read_text(dir_ / "xvfb.log");
  EXPECT_EQ(place->w, 320);
  EXPECT_EQ(place->h, 200);
  // The helm icon, as the window manager reads it.
  EXPECT_EQ(run({"xprop", "-display", display, "-name", "Palette Knight", "_NET_WM_ICON"},
                x_env(display), dir_ / "xprop.txt", 5000ms),
            0);
  EXPECT_NE(read_text(dir_ / "xprop.txt").find("Icon (64 x 64)"), std::string::npos)
      << read_text(dir_ / "xprop.txt").substr(0, 200);

  // The title stays up while the game waits for its key: two equal screenshots in a row.
  std::optional<RgbImage> shown;
  std::optional<RgbImage> previous;
  const Clock::time_point deadline = Clock::now() + 15s;
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(500ms);
    shown = screenshot(display, *place);
    if (shown && previous && shown->rgb == previous->rgb) break;
    previous = shown;
  }
  ASSERT_TRUE(shown) << "no screenshot";
  EXPECT_EQ(shown->width, expected->width);
  EXPECT_EQ(shown->height, expected->height);
  EXPECT_TRUE(shown->rgb == expected->rgb) << "the window's picture differs from the capture";

  // SIGTERM stops the run at its next refresh, the window closed as at any end: 128 + 15.
  game.terminate();
  EXPECT_EQ(game.wait_for(10000ms), 143) << read_text(dir_ / "game.log");
  EXPECT_NE(read_text(dir_ / "game.log").find("palette-knight: stopped by SIGTERM\n"),
            std::string::npos)
      << read_text(dir_ / "game.log");
}

INSTANTIATE_TEST_SUITE_P(Renderers, XvfbWindow, testing::Values("", "software"),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param.empty() ? std::string("Default") : info.param;
                         });

}  // namespace
