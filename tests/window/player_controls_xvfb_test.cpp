// The player's controls in the real window on a virtual X server, typed with real X key events
// (xdotool): a pause stops the emulated clock and a recording made across it replays the same
// headless; so does a run in slow motion with frame advances, each of which steps to exactly the
// next picture the game shows; Alt+Enter toggles full screen with no Enter for the game; a key
// remapped in the settings file reaches the game as its PC key; a change made in play is written
// back into the file, keeping the player's lines; the volume scales what the sound card plays
// (heard through SDL's disk driver) and never the --wav file.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/address_sanitizer.h"
#include "xvfb_session.h"

namespace vpc {
namespace {

using namespace vpc::testing;

struct Irq {
  double ms;
  int byte;
};

// The keyboard bytes of a trace, with their emulated times.
std::vector<Irq> irqs(const std::string& trace) {
  std::vector<Irq> found;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"ev\":\"irq\"") == std::string::npos) continue;
    const size_t t = line.find("\"t\":");
    const size_t byte = line.find("\"byte\":");
    found.push_back({std::atof(line.c_str() + t + 4), std::atoi(line.c_str() + byte + 7)});
  }
  return found;
}

std::vector<int> bytes_of(const std::vector<Irq>& irqs) {
  std::vector<int> bytes;
  for (const Irq& irq : irqs) bytes.push_back(irq.byte);
  return bytes;
}

std::optional<double> first_time(const std::vector<Irq>& irqs, int byte) {
  for (const Irq& irq : irqs) {
    if (irq.byte == byte) return irq.ms;
  }
  return std::nullopt;
}

class PlayerControlsXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!find_on_path("Xvfb") || !find_on_path("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    binary_ = env_or_empty("PK_BINARY");
    data_ = env_or_empty("PK_DATA_DIR");
    ASSERT_TRUE(fs::exists(binary_)) << "PK_BINARY: " << binary_;
    server_ = std::make_unique<XvfbServer>(folder_.path());
    ASSERT_TRUE(server_->answers()) << read_text(path("xvfb.log"));
    fs::create_directories(settings_file().parent_path());
  }

  fs::path path(const std::string& name) const { return folder_.path() / name; }
  fs::path settings_file() const { return path("config/palette-knight/settings.ini"); }
  std::vector<std::string> x_env() const {
    return environment_with({"DISPLAY=" + server_->display()});
  }

  // The game in a 320x240 window with the software renderer (no OpenGL driver to leak under
  // the sanitizers), its settings and pictures in the test's folder, ending at `until_ms`.
  std::unique_ptr<Child> start_game(int until_ms, std::vector<std::string> more = {}) const {
    std::vector<std::string> args = {binary_,
                                     "--data",
                                     data_,
                                     "--scale",
                                     "1",
                                     "--trace",
                                     path("trace.jsonl").string(),
                                     "--record",
                                     path("record.txt").string(),
                                     "--until",
                                     std::to_string(until_ms)};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<Child>(
        args,
        environment_with(
            {"DISPLAY=" + server_->display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
             "SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0",
             "XDG_CONFIG_HOME=" + path("config").string(), "HOME=" + folder_.path().string(),
             "XDG_DATA_HOME=" + path(".local/share").string()}),
        path("game.log"));
  }

  // xdotool with these arguments, to its end.
  bool xdotool(std::vector<std::string> args) const {
    args.insert(args.begin(), "xdotool");
    return run(args, x_env(), path("xdotool.log"), 15000ms) == 0;
  }

  // Waits for the window, gives it the keyboard and puts the pointer on it.
  void focus_window() const {
    ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "Palette Knight",
                         "windowfocus", "--sync", "mousemove", "--window", "%1", "10", "10"}))
        << read_text(path("xdotool.log")) << read_text(path("game.log"));
  }

  void type(const std::string& key) const {
    ASSERT_TRUE(xdotool({"key", key})) << read_text(path("xdotool.log"));
  }

  void alt_enter() const {
    ASSERT_TRUE(xdotool({"keydown", "alt", "key", "Return", "keyup", "alt"}))
        << read_text(path("xdotool.log"));
  }

  // The window's size once it has this size; false if it never does.
  bool window_becomes(int w, int h) const {
    const Clock::time_point deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      if (run({"xwininfo", "-display", server_->display(), "-name", "Palette Knight"}, x_env(),
              path("xwininfo.txt"), 5000ms) == 0) {
        const std::string report = read_text(path("xwininfo.txt"));
        const size_t width = report.find("Width:");
        const size_t height = report.find("Height:");
        if (width != std::string::npos && height != std::string::npos &&
            std::atoi(report.c_str() + width + 6) == w &&
            std::atoi(report.c_str() + height + 7) == h) {
          return true;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // evilwm on the display, for full screen, which needs a window manager.
  bool start_window_manager() {
    window_manager_ = start_evilwm(x_env(), folder_.path());
    return window_manager_ != nullptr;
  }

  TempFolder folder_;
  std::unique_ptr<XvfbServer> server_;
  std::unique_ptr<Child> window_manager_;
  std::string binary_;
  std::string data_;
};

// A stop signal while the game waits for a key at the title, or while the window is paused in
// a stage, ends the run at once with 128 + its number, the trace, the recording and the WAV
// complete, as in play.
TEST_F(PlayerControlsXvfb, AStopSignalInAKeyWaitOrAPauseFinishesEveryOutput) {
  struct Case {
    const char* name;
    int signal_number;
    const char* signal_name;
    bool paused;
  };
  const Case cases[] = {
      {"key wait", SIGTERM, "SIGTERM", false},
      {"paused", SIGTERM, "SIGTERM", true},
      {"paused", SIGINT, "SIGINT", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.signal_name);
    const fs::path wav = path("sound.wav");
    auto game = start_game(600000, {"--wav", wav.string()});
    ASSERT_TRUE(game->started());
    focus_window();
    if (c.paused) {
      type("g");  // ends the title's key wait
      std::this_thread::sleep_for(300ms);
      type("Pause");
    }
    std::this_thread::sleep_for(1000ms);
    game->send(c.signal_number);
    const std::optional<int> status = game->wait_for(5000ms);
    const std::string log = read_text(path("game.log"));
    ASSERT_EQ(status, 128 + c.signal_number) << log;
    // The program's own lines (a sanitizer build adds its report after them).
    std::string said;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("palette-knight: ", 0) == 0) said += line + "\n";
    }
    EXPECT_EQ(said, std::string("palette-knight: stopped by ") + c.signal_name + "\n") << log;
    const std::string trace = read_text(path("trace.jsonl"));
    EXPECT_NE(
        trace.find("\"ev\":\"exit\",\"status\":" + std::to_string(128 + c.signal_number) + "}\n"),
        std::string::npos)
        << trace.substr(trace.size() > 300 ? trace.size() - 300 : 0);
    const std::string record = read_text(path("record.txt"));
    EXPECT_EQ(record.find("down g") != std::string::npos, c.paused) << record;
    const std::string sound = read_text(wav);
    ASSERT_GT(sound.size(), 44u);
    const auto le32 = [&](size_t at) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; i--) value = value << 8 | static_cast<uint8_t>(sound[at + i]);
      return value;
    };
    EXPECT_EQ(le32(40), sound.size() - 44) << "the WAV header's data bytes";
  }
}

TEST_F(PlayerControlsXvfb, APauseStopsTheClockAndItsRecordingReplaysHeadless) {
  constexpr int kUntil = 6000;
  std::ofstream(settings_file()) << "[screenshots]\nwindow_size = yes\n";
  fs::create_directories(path("capture"));
  auto game = start_game(kUntil, {"--capture", path("capture").string()});
  ASSERT_TRUE(game->started());
  focus_window();
  type("g");  // ends the title's key wait
  const Clock::time_point before = Clock::now();
  std::this_thread::sleep_for(200ms);
  type("Pause");
  std::this_thread::sleep_for(1000ms);
  type("F12");  // the picture under PAUSED
  std::this_thread::sleep_for(1000ms);
  type("h");  // pressed while paused: never reaches the game
  type("Pause");
  std::this_thread::sleep_for(200ms);
  type("j");
  const auto wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count();
  ASSERT_EQ(game->wait_for(20000ms), 3) << read_text(path("game.log"));

  const std::string trace = read_text(path("trace.jsonl"));
  const std::vector<Irq> keys = irqs(trace);
  const auto g = first_time(keys, 0x22);
  const auto j = first_time(keys, 0x24);
  ASSERT_TRUE(g && j) << trace.substr(0, 2000);
  EXPECT_EQ(first_time(keys, 0x23), std::nullopt);
  EXPECT_EQ(first_time(keys, 0xA3), std::nullopt);
  // More than 2 s of wall time passed between the two keys; the pause's share of it is not on
  // the emulated clock.
  EXPECT_GE(wall_ms, 2400);
  EXPECT_LT(*j - *g, static_cast<double>(wall_ms) - 1500.0) << "wall " << wall_ms << " ms";

  Child replay({binary_, "--headless", "--data", data_, "--keys", path("record.txt").string(),
                "--trace", path("replay.jsonl").string(), "--until", std::to_string(kUntil)},
               environment_with({}), path("replay.log"));
  ASSERT_EQ(replay.wait_for(20000ms), 3) << read_text(path("replay.log"));
  EXPECT_TRUE(read_text(path("replay.jsonl")) == trace) << "the replay's trace differs";

  // The screenshot taken in the pause is the game's own picture, byte for byte the capture of
  // that moment, without the host's PAUSED; it went to the data folder (this HOME has no
  // pictures folder), with a copy at the window's 320x240 beside it.
  const fs::path shots = path(".local/share/palette-knight/screenshots");
  const std::string shot = read_text(shots / "palette-knight-0000.png");
  ASSERT_FALSE(shot.empty()) << read_text(path("game.log"));
  bool captured = false;
  for (const auto& entry : fs::directory_iterator(path("capture"))) {
    captured = captured || read_text(entry.path()) == shot;
  }
  EXPECT_TRUE(captured) << "the screenshot is no picture the game showed";
  const std::optional<RgbImage> copy = read_png(shots / "palette-knight-0000-window.png");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width, 320);
  EXPECT_EQ(copy->height, 240);
  EXPECT_NE(read_text(path("game.log"))
                .find("palette-knight: wrote " + (shots / "palette-knight-0000.png").string() +
                      " and " + (shots / "palette-knight-0000-window.png").string() + "\n"),
            std::string::npos)
      << read_text(path("game.log"));
}

// A stage walked with Right held: a quarter speed for a while, then a pause with a screenshot
// and three frame advances, each with its screenshot; H pressed and Right let go in the pause.
// The recording replays headless to the same trace, and the four screenshots are four pictures
// in a row of the replay's capture.
TEST_F(PlayerControlsXvfb, SlowMotionAndFrameAdvancesReplayHeadlessPictureForPicture) {
  constexpr int kUntil = 5000;
  auto game = start_game(kUntil);
  ASSERT_TRUE(game->started());
  focus_window();
  type("g");                            // ends the title's key wait
  std::this_thread::sleep_for(2500ms);  // the stage's first picture
  ASSERT_TRUE(xdotool({"keydown", "Right"}));
  std::this_thread::sleep_for(300ms);
  // Y is stamped at the change to a quarter speed, U after a while of it.
  const Clock::time_point slow = Clock::now();
  ASSERT_TRUE(xdotool({"key", "bracketleft", "bracketleft", "bracketleft", "y"}));
  std::this_thread::sleep_for(1200ms);
  type("u");
  const auto slow_wall_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - slow).count();
  type("Pause");
  std::this_thread::sleep_for(200ms);
  type("F12");
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(100ms);
    // The screenshot's key waits for the picture the advance runs on to.
    ASSERT_TRUE(xdotool({"key", "period", "F12"}));
  }
  std::this_thread::sleep_for(200ms);
  type("h");  // pressed in the pause: never reaches the game
  ASSERT_TRUE(xdotool({"keyup", "Right", "key", "bracketright", "bracketright", "bracketright"}));
  type("Pause");
  std::this_thread::sleep_for(300ms);
  type("j");
  ASSERT_EQ(game->wait_for(20000ms), 3) << read_text(path("game.log"));

  const std::string trace = read_text(path("trace.jsonl"));
  const std::vector<Irq> keys = irqs(trace);
  const auto y = first_time(keys, 0x15);
  const auto u = first_time(keys, 0x16);
  ASSERT_TRUE(y && u && first_time(keys, 0x24)) << read_text(path("record.txt"));
  EXPECT_EQ(first_time(keys, 0x23), std::nullopt) << "H, pressed in the pause, reached the game";
  // A quarter of the wall time, and well under half of it however late the host ran.
  EXPECT_LT(*u - *y, static_cast<double>(slow_wall_ms) / 2) << "wall " << slow_wall_ms << " ms";

  fs::create_directories(path("capture"));
  Child replay({binary_, "--headless", "--data", data_, "--keys", path("record.txt").string(),
                "--trace", path("replay.jsonl").string(), "--capture", path("capture").string(),
                "--until", std::to_string(kUntil)},
               environment_with({}), path("replay.log"));
  ASSERT_EQ(replay.wait_for(20000ms), 3) << read_text(path("replay.log"));
  EXPECT_TRUE(read_text(path("replay.jsonl")) == trace) << "the replay's trace differs";

  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(path("capture"))) pictures.push_back(entry);
  std::sort(pictures.begin(), pictures.end());
  std::vector<std::string> captured;
  for (const fs::path& picture : pictures) captured.push_back(read_text(picture));
  const fs::path shots = path(".local/share/palette-knight/screenshots");
  std::vector<long> shown;
  for (int i = 0; i < 4; ++i) {
    const std::string shot = read_text(shots / ("palette-knight-000" + std::to_string(i) + ".png"));
    ASSERT_FALSE(shot.empty()) << i << read_text(path("game.log"));
    const auto found = std::find(captured.begin(), captured.end(), shot);
    ASSERT_NE(found, captured.end()) << "screenshot " << i << " is no picture the game showed";
    shown.push_back(found - captured.begin());
  }
  EXPECT_EQ(shown, (std::vector<long>{shown[0], shown[0] + 1, shown[0] + 2, shown[0] + 3}))
      << "each advance goes on to the very next picture";
}

// Quick save, play on, quick load, rewind, by real keys: the recording, the trace and the
// captured pictures of that session are the timeline played, and the recording replays headless
// to that trace and those pictures.
TEST_F(PlayerControlsXvfb, SavesLoadsAndRewindsRecordATimelineThatReplaysHeadless) {
  constexpr int kUntil = 7000;
  fs::create_directories(path("capture"));
  auto game = start_game(kUntil, {"--capture", path("capture").string()});
  ASSERT_TRUE(game->started());
  focus_window();
  type("g");
  std::this_thread::sleep_for(1500ms);
  ASSERT_TRUE(xdotool({"keydown", "Right"}));
  std::this_thread::sleep_for(600ms);
  type("F5");
  std::this_thread::sleep_for(500ms);
  type("F9");
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(xdotool({"keyup", "Right"}));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(xdotool({"keydown", "BackSpace"}));
  std::this_thread::sleep_for(400ms);
  ASSERT_TRUE(xdotool({"keyup", "BackSpace"}));
  std::this_thread::sleep_for(200ms);
  type("space");
  ASSERT_EQ(game->wait_for(20000ms), 3) << read_text(path("game.log"));
  const std::string record = read_text(path("record.txt"));
  EXPECT_NE(record.find("# rerecords 0000000002"), std::string::npos) << record.substr(0, 600);
  EXPECT_TRUE(fs::is_regular_file(path(".local/share/palette-knight/saves/slot-1.pks")));

  fs::create_directories(path("replay-capture"));
  Child replay({binary_, "--headless", "--data", data_, "--keys", path("record.txt").string(),
                "--trace", path("replay.jsonl").string(), "--capture",
                path("replay-capture").string(), "--until", std::to_string(kUntil)},
               environment_with({}), path("replay.log"));
  ASSERT_EQ(replay.wait_for(20000ms), 3) << read_text(path("replay.log"));
  EXPECT_TRUE(read_text(path("replay.jsonl")) == read_text(path("trace.jsonl")))
      << "the replay's trace differs";
  std::vector<std::string> shown, replayed;
  for (const auto& entry : fs::directory_iterator(path("capture")))
    shown.push_back(entry.path().filename().string() + " " + read_text(entry.path()));
  for (const auto& entry : fs::directory_iterator(path("replay-capture")))
    replayed.push_back(entry.path().filename().string() + " " + read_text(entry.path()));
  std::sort(shown.begin(), shown.end());
  std::sort(replayed.begin(), replayed.end());
  EXPECT_GT(shown.size(), 20u);
  EXPECT_TRUE(shown == replayed) << shown.size() << " pictures shown, " << replayed.size()
                                 << " replayed";
}

TEST_F(PlayerControlsXvfb, AltEnterTogglesFullScreenAndARemappedKeyPlaysAsItsPcKey) {
  if (!find_on_path("evilwm")) GTEST_SKIP() << "evilwm is not installed";
  // Full screen needs a window manager; the window may lose the focus while it changes.
  ASSERT_TRUE(start_window_manager()) << read_text(path("evilwm.log"));
  std::ofstream(settings_file())
      << "# mine\n[window]\nzoom = 2\npause_on_focus_loss = no\n[keys]\nz = space\n";
  auto game = start_game(60000);
  ASSERT_TRUE(game->started());
  focus_window();
  ASSERT_TRUE(window_becomes(320, 240));
  alt_enter();
  EXPECT_TRUE(window_becomes(1024, 768)) << "Alt+Enter did not go full screen";
  type("z");
  alt_enter();
  EXPECT_TRUE(window_becomes(320, 240)) << "Alt+Enter did not come back from full screen";
  game->stop();

  // The game saw each Alt pressed and let go, Z as Space, and no Enter.
  EXPECT_EQ(bytes_of(irqs(read_text(path("trace.jsonl")))),
            (std::vector<int>{0x38, 0xB8, 0x39, 0xB9, 0x38, 0xB8}));
  // The faulty line was named once, and kept, with the player's comment, when the keys' hint
  // shown and full screen were written back.
  const std::string log = read_text(path("game.log"));
  const std::string warning = "palette-knight: " + settings_file().string() +
                              ":3: unknown setting 'zoom' in [window]; faulty lines are ignored "
                              "and keep the defaults\n";
  EXPECT_EQ(log.substr(0, warning.size()), warning);
  EXPECT_EQ(log.find("zoom", warning.size()), std::string::npos) << log;
  EXPECT_EQ(read_text(settings_file()),
            "# mine\n[window]\nzoom = 2\npause_on_focus_loss = no\nkeys_hint = no\n"
            "fullscreen = no\n[keys]\nz = space\n");
}

std::vector<int16_t> read_samples(const fs::path& path, size_t skip_bytes) {
  const std::string bytes = read_text(path);
  std::vector<int16_t> samples;
  for (size_t i = skip_bytes; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                           static_cast<uint8_t>(bytes[i + 1]) << 8));
  }
  return samples;
}

TEST_F(PlayerControlsXvfb, TheVolumeScalesTheSoundCardAndNeverTheWav) {
#ifdef PK_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizers slow the game's thread off real time";
#endif
  std::ofstream(path("walk.keys")) << "500 down enter\n550 up enter\n1500 down right\n";
  const std::vector<std::string> script = {binary_,           "--data",  data_, "--keys",
                                           path("walk.keys"), "--until", "6000"};
  std::vector<std::string> window = script;
  window.insert(window.end(), {"--scale", "1", "--volume", "50", "--wav", path("window.wav")});
  EXPECT_EQ(run(window,
                environment_with({"DISPLAY=" + server_->display(), "SDL_VIDEODRIVER=x11",
                                  "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=disk",
                                  "SDL_DISKAUDIOFILE=" + path("heard.raw").string(),
                                  "XDG_CONFIG_HOME=" + path("config").string()}),
                path("window.log")),
            3)
      << read_text(path("window.log"));
  std::vector<std::string> headless = script;
  headless.insert(headless.end(), {"--headless", "--wav", path("expected.wav")});
  ASSERT_EQ(run(headless, environment_with({}), path("headless.log")), 3)
      << read_text(path("headless.log"));

  // --wav is the speaker itself, whatever the volume.
  EXPECT_TRUE(read_text(path("window.wav")) == read_text(path("expected.wav")));
  // The sound card hears it at a quarter of the amplitude (50 % on the square law). The
  // peaks are compared, not every sample: a machine busy with other tests may leave the device
  // short for a moment, which cuts a stretch but changes no level.
  const std::vector<int16_t> expected = read_samples(path("expected.wav"), 44);
  const std::vector<int16_t> heard = read_samples(path("heard.raw"), 0);
  const auto peak = [](const std::vector<int16_t>& samples) {
    int most = 0;
    for (const int16_t sample : samples) most = std::max(most, std::abs(int{sample}));
    return most;
  };
  const auto sounding = [](const std::vector<int16_t>& samples) {
    return std::count_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
  };
  ASSERT_GT(peak(expected), 10000) << "the script makes no touches";
  EXPECT_NEAR(static_cast<double>(peak(heard)) / peak(expected), 0.25, 0.005);
  EXPECT_GT(sounding(heard), sounding(expected) * 8 / 10) << "the sound card heard too little";
}

}  // namespace
}  // namespace vpc
