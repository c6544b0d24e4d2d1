// The real window played as a player plays it: real X key events (xdotool) at the title and
// in a stage, and the run's --record replayed headless must give the very same trace and
// pictures; the sound heard through SDL's disk driver, which takes samples at about the real
// rate, must hold every stretch of the headless --wav sample for sample; and with no display
// the window says so instead of running unseen.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "sound_runs.h"
#include "support/address_sanitizer.h"
#include "xvfb_session.h"

namespace {

using namespace vpc::testing;

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> folder_files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = read_text(entry.path());
  }
  return files;
}

std::vector<int16_t> read_samples(const fs::path& path, size_t skip_bytes) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> samples;
  for (size_t i = skip_bytes; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return samples;
}

class PlayedWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = env_or_empty("PK_BINARY");
    data_ = env_or_empty("PK_DATA_DIR");
    ASSERT_TRUE(fs::exists(binary_)) << "PK_BINARY: " << binary_;
    ASSERT_TRUE(fs::exists(fs::path(data_) / "logo.pcx")) << "PK_DATA_DIR: " << data_;
  }

  // The X server for the tests that need one; skips when Xvfb or xdotool is missing.
  void start_server() {
    if (!find_on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<XvfbServer>(dir());
    ASSERT_TRUE(server_->answers()) << read_text(dir() / "xvfb.log");
  }

  std::vector<std::string> window_env(const std::string& audio_file = "") const {
    std::vector<std::string> overrides = {"DISPLAY=" + server_->display(), "SDL_VIDEODRIVER=x11",
                                          "SDL_RENDER_DRIVER=software",
                                          "SDL_FRAMEBUFFER_ACCELERATION=0"};
    if (audio_file.empty()) {
      overrides.push_back("SDL_AUDIODRIVER=dummy");
    } else {
      overrides.push_back("SDL_AUDIODRIVER=disk");
      overrides.push_back("SDL_DISKAUDIOFILE=" + audio_file);
    }
    return environment_with(overrides);
  }

  std::vector<std::string> game(std::vector<std::string> args) const {
    args.insert(args.begin(), {binary_, "--data", data_});
    return args;
  }

  const fs::path& dir() const { return folder_.path(); }
  fs::path path(const std::string& name) const { return dir() / name; }

  std::string binary_;
  std::string data_;
  TempFolder folder_;
  std::unique_ptr<XvfbServer> server_;
};

TEST_F(PlayedWindow, ARecordingOfRealKeysReplaysHeadlessToTheSameTraceAndPictures) {
  if (!find_on_path("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  start_server();
  fs::create_directories(path("window"));
  fs::create_directories(path("replay"));
  Child window(game({"--scale", "1", "--record", path("played.keys"), "--trace",
                     path("window.trace"), "--capture", path("window")}),
               window_env(), path("window.log"));
  ASSERT_TRUE(window.started());
  const std::vector<std::string> x_env = environment_with({"DISPLAY=" + server_->display()});
  ASSERT_EQ(run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "Palette Knight",
                 "windowfocus", "mousemove", "--window", "%1", "10", "10"},
                x_env, path("focus.log"), 15000ms),
            0)
      << read_text(path("focus.log")) << read_text(path("window.log"));
  // The title's key, then the stage: right with a jump, left with an attack, right into the
  // monster for its touches, and Esc.
  // Each key is held a little: a press and release inside one frame of the game is never
  // seen by its frame steps, as on the real machine.
  ASSERT_EQ(run({"xdotool", "sleep",   "0.5",   "keydown", "Return", "sleep",   "0.15",   "keyup",
                 "Return",  "sleep",   "1.8",   "keydown", "Right",  "sleep",   "0.5",    "keydown",
                 "Alt_L",   "sleep",   "0.15",  "keyup",   "Alt_L",  "sleep",   "0.6",    "keyup",
                 "Right",   "keydown", "Left",  "sleep",   "0.3",    "keydown", "space",  "sleep",
                 "0.15",    "keyup",   "space", "sleep",   "0.4",    "keyup",   "Left",   "keydown",
                 "Right",   "sleep",   "2.5",   "keyup",   "Right",  "keydown", "Escape", "sleep",
                 "0.15",    "keyup",   "Escape"},
                x_env, path("keys.log"), 20000ms),
            0)
      << read_text(path("keys.log"));
  EXPECT_EQ(window.wait_for(10000ms), 255) << read_text(path("window.log"));

  // The real keys reached the machine: Enter, the grey Right and Left, Alt, Space, Esc.
  const std::string played = read_text(path("played.keys"));
  for (const char* key : {" down enter\n", " down right\n", " down left\n", " down alt\n",
                          " down space\n", " down esc\n"}) {
    EXPECT_NE(played.find(key), std::string::npos) << "no" << key << played;
  }
  const std::string window_trace = read_text(path("window.trace"));
  EXPECT_NE(window_trace.find("\"ev\":\"tone\""), std::string::npos) << "no touch sounded";

  EXPECT_EQ(run(game({"--headless", "--keys", path("played.keys"), "--trace", path("replay.trace"),
                      "--capture", path("replay")}),
                environment_with({}), path("replay.log")),
            255)
      << read_text(path("replay.log"));
  EXPECT_TRUE(window_trace == read_text(path("replay.trace")))
      << "the replay's trace differs from the window's";
  const auto window_pictures = folder_files(path("window"));
  EXPECT_GT(window_pictures.size(), 50u);
  EXPECT_TRUE(window_pictures == folder_files(path("replay")))
      << "the replay's pictures differ from the window's";
}

TEST_F(PlayedWindow, TheSoundHeardHoldsEveryStretchOfTheHeadlessWav) {
#ifdef PK_ADDRESS_SANITIZER
  // The sanitizers slow the game's thread many times over: it no longer keeps real time.
  GTEST_SKIP() << "sound on time needs the game at its real speed";
#endif
  start_server();
  std::ofstream(path("walk.keys")) << "500 down enter\n550 up enter\n1500 down right\n";
  const std::vector<std::string> script = {"--keys", path("walk.keys"), "--until", "6000"};
  std::vector<std::string> window_args = script;
  window_args.insert(window_args.end(), {"--scale", "1"});
  EXPECT_EQ(run(game(window_args), window_env(path("heard.raw")), path("window.log")), 3)
      << read_text(path("window.log"));
  std::vector<std::string> headless_args = script;
  headless_args.insert(headless_args.end(), {"--headless", "--wav", path("expected.wav")});
  ASSERT_EQ(run(game(headless_args), environment_with({}), path("headless.log")), 3)
      << read_text(path("headless.log"));

  const std::vector<int16_t> expected = read_samples(path("expected.wav"), 44);
  const std::vector<int16_t> heard = read_samples(path("heard.raw"), 0);
  const std::vector<SoundRun> stretches = sound_runs(expected);
  ASSERT_GT(stretches.size(), 5u) << "the script makes no touches";
  // The disk driver sleeps whole milliseconds between its buffers, so it runs a few percent
  // off the true rate; the window follows it in the silences, and the stretches may shift
  // against each other by that much. Inside a stretch nothing may differ.
  const long span = static_cast<long>(stretches.back().start - stretches.front().start);
  EXPECT_EQ(compare_sound(expected, heard, sound_offset(expected, heard), span / 20 + 480), "");
}

TEST_F(PlayedWindow, WithNoDisplayTheWindowSaysSoAndEnds) {
  std::error_code none;
  for (const auto& entry : fs::directory_iterator("/dev/dri", none)) {
    if (entry.path().filename().string().rfind("card", 0) == 0) {
      GTEST_SKIP() << "this machine has a display device of its own";
    }
  }
  // Without XDG_RUNTIME_DIR, Wayland's client library has a line of its own to say as SDL
  // looks for a display; the program's line says it all.
  const std::optional<int> status =
      run(game({"--until", "3000"}),
          environment_with({"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER",
                            "SDL_AUDIODRIVER=dummy"}),
          path("nodisplay.log"));
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_text(path("nodisplay.log")),
            "palette-knight: no display: use --headless, or set DISPLAY\n");
}

TEST_F(PlayedWindow, WithNoSoundCardOnlyTheProgramSaysSo) {
  std::error_code none;
  if (fs::exists("/proc/asound/cards", none) &&
      read_text("/proc/asound/cards").find("no soundcards") == std::string::npos) {
    GTEST_SKIP() << "this machine has a sound card";
  }
  start_server();
  const std::vector<std::string> env =
      environment_with({"DISPLAY=" + server_->display(), "SDL_VIDEODRIVER=x11",
                        "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=alsa",
                        // SDL unloads ALSA before the sanitizers' leak check, whose report of
                        // ALSA's leaks then names no library that a suppression could match.
                        "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(run(game({"--until", "200"}), env, path("nosound.log")), 3);
  // ALSA says on its own why each device it looks for is not there, line after line.
  const std::string said = read_text(path("nosound.log"));
  ASSERT_EQ(said.rfind("palette-knight: no sound device (", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
