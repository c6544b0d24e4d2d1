// The window's controls on SDL's own event queue: a virtual gamepad (SDL's virtual joystick,
// plugged in and out) and keyboard events reach the machine as PC key bytes through the
// settings' maps; host keys never do; a pause holds keys back; volume changes are written
// back to the settings file, and a write-back that fails is said once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "window_controls.h"

namespace vpc {
namespace {

using Bytes = std::vector<uint8_t>;

// Collects the bytes the machine queues for its keyboard. take() empties the list, so each pump()
// in the fixture returns just the bytes queued since the previous one.
class QueuedBytes : public MachineObserver {
 public:
  // The stamp is ignored: these tests compare which bytes come and in what order, not when.
  void on_key_queued(Ticks /*stamp*/, uint8_t byte) override { bytes.push_back(byte); }
  Bytes take() { return std::exchange(bytes, {}); }
  Bytes bytes;
};

// SDL's event and game controller subsystems for one test, and the controls on them.
class WindowControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Registered before any controls exist, so the first byte they cause is already recorded.
    machine_.add_observer(&queued_);
  }
  void TearDown() override {
    // The controls go before SDL_Quit, so that their destructor still runs with SDL up.
    controls_.reset();
    SDL_Quit();
  }

  // A test calls this before its first pump(), since controls_ is null until then. A second call
  // swaps in fresh controls on the same machine; the new ones are built before the old ones are
  // destroyed. Without a file, the settings have no path to be written back to.
  void start(PlayerSettings settings, std::optional<std::filesystem::path> file = std::nullopt) {
    controls_ = std::make_unique<WindowControls>(std::move(settings), std::move(file));
  }

  // Every event SDL has for us, handled; the bytes they queued.
  Bytes pump() {
    // Polling also makes SDL update its joysticks, which is what turns a virtual button or axis
    // change into an event. Each handled event adds one entry to requests_, whether or not it
    // asked for something, so tests clear the list or count one value in it.
    SDL_Event event;
    while (SDL_PollEvent(&event)) requests_.push_back(controls_->handle(event, machine_));
    return queued_.take();
  }

  // Pushing an event does not change SDL's own modifier state, so a test that needs Alt held
  // passes it in mod. The key symbol stays zero: the scancode alone identifies the key.
  Bytes key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    return pump();
  }

  Bytes focus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&event);
    return pump();
  }

  Machine machine_;
  QueuedBytes queued_;
  // Null until start().
  std::unique_ptr<WindowControls> controls_;
  std::vector<ScreenRequest> requests_;
};

// A virtual gamepad with the buttons and axes of a game controller.
class VirtualPad {
 public:
  // The pad has every controller button and axis, so the SDL_GameController enum values serve
  // directly as the joystick's button and axis indexes in button() and axis().
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Palette Knight test pad";
    // A negative index means the attach failed; joystick_ then stays null and ready() is false.
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() { unplug(); }
  bool ready() const { return joystick_ != nullptr; }
  void button(SDL_GameControllerButton button, bool down) {
    // This only sets the state; the event appears when pump() next polls.
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
  }
  void axis(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
  }
  // Closes the handle before detaching the device. Clearing joystick_ makes a second call do
  // nothing, so the destructor may follow an explicit unplug. index_ is a device index, which
  // holds only while no joystick listed before it goes away.
  void unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

TEST_F(WindowControlsTest, AVirtualGamepadPlaysAsPcKeys) {
  PlayerSettings settings;
  settings.gamepad.set(PadInput::y, key_by_script_name("g")->key);
  start(settings);
  VirtualPad pad;
  ASSERT_TRUE(pad.ready()) << SDL_GetError();
  pump();  // the pad arrives and is opened

  struct Step {
    const char* what;
    std::function<void()> act;
    Bytes bytes;
  };
  // The steps run in order on one pad, each starting from the state the last one left. A release
  // is the press code plus 0x80 (0x38 becomes 0xB8), and the arrow keys carry a 0xE0 prefix. D-pad
  // and stick share one Left key: it goes down with the first and up only when neither holds it.
  // Crossing from -30000 to 30000 releases Left (E0 CB) before pressing Right (E0 4D). At 12000
  // Right is still held; at 0 it is let go.
  const Step steps[] = {
      {"A jumps", [&] { pad.button(SDL_CONTROLLER_BUTTON_A, true); }, {0x38}},
      {"A let go", [&] { pad.button(SDL_CONTROLLER_BUTTON_A, false); }, {0xB8}},
      {"B attacks", [&] { pad.button(SDL_CONTROLLER_BUTTON_B, true); }, {0x39}},
      {"B let go", [&] { pad.button(SDL_CONTROLLER_BUTTON_B, false); }, {0xB9}},
      {"Start", [&] { pad.button(SDL_CONTROLLER_BUTTON_START, true); }, {0x1C}},
      {"Start let go", [&] { pad.button(SDL_CONTROLLER_BUTTON_START, false); }, {0x9C}},
      {"Back", [&] { pad.button(SDL_CONTROLLER_BUTTON_BACK, true); }, {0x01}},
      {"Back let go", [&] { pad.button(SDL_CONTROLLER_BUTTON_BACK, false); }, {0x81}},
      {"Y as set", [&] { pad.button(SDL_CONTROLLER_BUTTON_Y, true); }, {0x22}},
      {"Y let go", [&] { pad.button(SDL_CONTROLLER_BUTTON_Y, false); }, {0xA2}},
      {"X sends nothing", [&] { pad.button(SDL_CONTROLLER_BUTTON_X, true); }, {}},
      {"D-pad left", [&] { pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); }, {0xE0, 0x4B}},
      {"stick left too: one key", [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -30000); }, {}},
      {"D-pad let go, stick holds",
       [&] { pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); },
       {}},
      {"stick across to the right",
       [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 30000); },
       {0xE0, 0xCB, 0xE0, 0x4D}},
      {"stick near the middle", [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 12000); }, {}},
      {"stick in the middle", [&] { pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0); }, {0xE0, 0xCD}},
      {"A held", [&] { pad.button(SDL_CONTROLLER_BUTTON_A, true); }, {0x38}},
      {"pad pulled out while A is held", [&] { pad.unplug(); }, {0xB8}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Pulling the pad out must release what it held. X is still down at that point too, but has no
    // key, so only Alt's 0xB8 comes.
    EXPECT_EQ(pump(), step.bytes);
  }
}

TEST_F(WindowControlsTest, RemappedKeysHostKeysAndAltEnter) {
  PlayerSettings settings;
  settings.keys.set(SDL_SCANCODE_Z, key_by_script_name("alt")->key);
  settings.keys.set(SDL_SCANCODE_P, key_by_script_name("space")->key);  // no longer a host key
  start(settings);
  EXPECT_EQ(key(SDL_SCANCODE_Z, true), (Bytes{0x38}));
  EXPECT_EQ(key(SDL_SCANCODE_Z, false), (Bytes{0xB8}));
  EXPECT_EQ(key(SDL_SCANCODE_P, true), (Bytes{0x39}));
  EXPECT_EQ(key(SDL_SCANCODE_P, false), (Bytes{0xB9}));
  EXPECT_FALSE(controls_->paused());
  EXPECT_EQ(key(SDL_SCANCODE_RIGHT, true), (Bytes{0xE0, 0x4D}));
  EXPECT_EQ(key(SDL_SCANCODE_RIGHT, false), (Bytes{0xE0, 0xCD}));

  // Alt+Enter: the game saw the Alt and sees it let go; the Enter is the host's.
  requests_.clear();
  EXPECT_EQ(key(SDL_SCANCODE_LALT, true), (Bytes{0x38}));
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, true, KMOD_LALT), Bytes{});
  // The Enter's release is kept back as well; the game would otherwise see a key go up that it
  // never saw go down.
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, false, KMOD_LALT), Bytes{});
  EXPECT_EQ(key(SDL_SCANCODE_LALT, false), (Bytes{0xB8}));
  // Counted rather than compared whole, because the other events of the chord leave entries of
  // their own.
  EXPECT_EQ(std::count(requests_.begin(), requests_.end(), ScreenRequest::toggle_fullscreen), 1);
  // Enter alone is the game's; F11 and F12 are the host's.
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, true), (Bytes{0x1C}));
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, false), (Bytes{0x9C}));
  requests_.clear();
  EXPECT_EQ(key(SDL_SCANCODE_F11, true), Bytes{});
  EXPECT_EQ(key(SDL_SCANCODE_F12, true), Bytes{});
  // Two presses, two entries: the list was cleared just before, and each key() call handles one
  // event.
  EXPECT_EQ(requests_, (std::vector<ScreenRequest>{ScreenRequest::toggle_fullscreen,
                                                   ScreenRequest::screenshot}));
}

// Keys held across a pause are settled when it ends: one released during the pause gets its
// release then, and one pressed during it sends nothing, not even when it is let go later.
TEST_F(WindowControlsTest, PauseByKeyAndByFocusHoldsKeysBack) {
  start(PlayerSettings{});
  EXPECT_EQ(key(SDL_SCANCODE_RIGHT, true), (Bytes{0xE0, 0x4D}));
  EXPECT_EQ(key(SDL_SCANCODE_PAUSE, true), Bytes{});
  EXPECT_TRUE(controls_->paused());
  EXPECT_EQ(controls_->output_gain(), 0.0f);
  EXPECT_EQ(key(SDL_SCANCODE_SPACE, true), Bytes{});
  // Held back, not lost: the game still believes Right is down until the resume below sends E0 CD.
  EXPECT_EQ(key(SDL_SCANCODE_RIGHT, false), Bytes{});
  EXPECT_EQ(focus(true), Bytes{});  // a key pause is not ended by the focus
  EXPECT_TRUE(controls_->paused());
  EXPECT_EQ(key(SDL_SCANCODE_PAUSE, false), Bytes{});
  // P ends a pause that the Pause key began, so both work the same toggle. Space, pressed during
  // the pause, is absent from these bytes.
  EXPECT_EQ(key(SDL_SCANCODE_P, true), (Bytes{0xE0, 0xCD}));  // resumed: Right let go
  EXPECT_FALSE(controls_->paused());
  EXPECT_EQ(key(SDL_SCANCODE_SPACE, false), Bytes{});

  EXPECT_EQ(key(SDL_SCANCODE_LALT, true), (Bytes{0x38}));
  EXPECT_EQ(focus(false), Bytes{});
  EXPECT_TRUE(controls_->paused());
  EXPECT_EQ(key(SDL_SCANCODE_LALT, false), Bytes{});
  // A pause begun by losing the focus does end when it returns, and the Alt released meanwhile is
  // delivered at that moment.
  EXPECT_EQ(focus(true), (Bytes{0xB8}));
  EXPECT_FALSE(controls_->paused());

  PlayerSettings stay;
  stay.pause_on_focus_loss = false;
  start(stay);
  EXPECT_EQ(focus(false), Bytes{});
  EXPECT_FALSE(controls_->paused());
}

TEST_F(WindowControlsTest, VolumeAndMuteAreWrittenBackToTheSettingsFile) {
  const pk_test::TempFolder folder("controls");
  const std::filesystem::path file = folder / "settings.ini";
  // The temporary stream closes at the end of this statement, so the text is on disk before it is
  // read back.
  std::ofstream(file) << "# mine\n[sound]\nvolume = 50 ; evenings\n";
  PlayerSettings settings = read_settings_file(file).settings;
  start(settings, file);
  // The gain is the square of the volume: 50 gives 0.5 * 0.5 = 0.25, and one step up to 60 gives
  // 0.36.
  EXPECT_FLOAT_EQ(controls_->output_gain(), 0.25f);
  EXPECT_EQ(key(SDL_SCANCODE_EQUALS, true), Bytes{});
  EXPECT_EQ(key(SDL_SCANCODE_EQUALS, false), Bytes{});
  EXPECT_FLOAT_EQ(controls_->output_gain(), 0.36f);
  EXPECT_EQ(key(SDL_SCANCODE_M, true), Bytes{});
  EXPECT_EQ(controls_->output_gain(), 0.0f);
  EXPECT_EQ(key(SDL_SCANCODE_F11, true), Bytes{});
  // Read while the controls are still alive, so the changes must already be in the file and cannot
  // wait for their destructor.
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The edit keeps the player's comments. The new mute key joins the existing [sound] section, a
  // missing section is added at the end, and muting leaves the volume at 60.
  EXPECT_EQ(text,
            "# mine\n[sound]\nvolume = 60 ; evenings\nmute = yes\n\n[window]\nfullscreen = yes\n");
  // A volume key unmutes.
  EXPECT_EQ(key(SDL_SCANCODE_MINUS, true), Bytes{});
  // The same press also steps the volume down, from 60 to 50, so the gain is 0.25 and not the 0.36
  // from before the mute.
  EXPECT_FLOAT_EQ(controls_->output_gain(), 0.25f);
}

// A read-only settings file is left as it is, and says so once, however many keys change it.
TEST_F(WindowControlsTest, AFailedWriteBackWarnsOnceAndLeavesTheFile) {
  const pk_test::TempFolder folder("controls");
  const std::filesystem::path file = folder / "settings.ini";
  const std::string before = "[sound]\nvolume = 50\n";
  std::ofstream(file) << before;
  std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  start(read_settings_file(file).settings, file);
  // Capture begins after the settings are read and the controls built, so it holds only what the
  // key presses cause.
  testing::internal::CaptureStderr();
  // Four volume steps and the mute below make five changes to save; the exact match on stderr
  // allows one warning for them all.
  for (int i = 0; i < 4; ++i) {
    key(SDL_SCANCODE_EQUALS, true);
    key(SDL_SCANCODE_EQUALS, false);
  }
  key(SDL_SCANCODE_M, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "palette-knight: " + file.string() +
                ": cannot write (it is read-only); changes made in play are not saved for the "
                "rest of this run\n");
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            before);
  // The change itself still holds for the run.
  EXPECT_EQ(controls_->output_gain(), 0.0f);
}

}  // namespace
}  // namespace vpc
