// The window host on SDL's dummy video driver: real key events reach the machine as scan-code
// bytes stamped with the emulated time, SDL's own repeats and the host's F11/F12 do not, a held
// key repeats on the emulated clock, and closing the window ends the run with status 255.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "machine/services.h"
#include "window/window_host.h"

namespace vpc {
namespace {

using StampedBytes = std::vector<std::pair<Ticks, uint8_t>>;

class KeyLog : public MachineObserver {
 public:
  void on_key_queued(Ticks stamp, uint8_t byte) override { bytes.emplace_back(stamp, byte); }
  StampedBytes bytes;
};

void wait_forever() {
  for (;;) wait_ms(20);
}

void push_key(Uint32 type, SDL_Scancode scancode, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class DummyWindowHost : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowOptions options;
    options.scale = 1;
    options.aspect = false;
    host_ = make_window_host(options);
    machine_ = std::make_unique<Machine>(".", host_.get());
    machine_->add_observer(&log_);
  }

  std::unique_ptr<Host> host_;
  std::unique_ptr<Machine> machine_;
  KeyLog log_;
};

TEST_F(DummyWindowHost, KeysBecomeScanCodesAndClosingTheWindowQuits) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, 1);  // SDL's auto-repeat: dropped
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RALT);
  push_key(SDL_KEYUP, SDL_SCANCODE_RALT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_F11);
  push_key(SDL_KEYUP, SDL_SCANCODE_F11);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_F12);
  push_key(SDL_KEYUP, SDL_SCANCODE_F12);
  push_key(SDL_KEYUP, SDL_SCANCODE_LEFT);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_G);
  push_key(SDL_KEYUP, SDL_SCANCODE_G);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);

  EXPECT_EQ(run_program(*machine_, wait_forever), 255);
  // All pumped at the first refresh, at emulated time 0.
  const StampedBytes expected = {{0, 0xE0}, {0, 0x4B}, {0, 0xE0}, {0, 0x38}, {0, 0xE0},
                                 {0, 0xB8}, {0, 0xE0}, {0, 0xCB}, {0, 0x22}, {0, 0xA2}};
  EXPECT_EQ(log_.bytes, expected);
}

TEST_F(DummyWindowHost, AHeldKeyRepeatsItsMakeCodeOnTheEmulatedClock) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_RIGHT);
  machine_->set_until(560 * kTicksPerMs);

  EXPECT_EQ(run_program(*machine_, wait_forever), 3);
  // Due at 500 ms (refresh 35) and 533 ms (taken at refresh 38, 542.9 ms).
  const Ticks first = refresh_time(35);
  const Ticks second = refresh_time(38);
  const StampedBytes expected = {{0, 0xE0},     {0, 0x4D},      {first, 0xE0},
                                 {first, 0x4D}, {second, 0xE0}, {second, 0x4D}};
  EXPECT_EQ(log_.bytes, expected);
}

TEST_F(DummyWindowHost, AKeyWaitLetsRefreshesRunUntilAKeyArrives) {
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
  EXPECT_EQ(run_program(*machine_, wait_key), 0);
  EXPECT_EQ(log_.bytes, (StampedBytes{{0, 0x39}, {0, 0xB9}}));
}

}  // namespace
}  // namespace vpc
