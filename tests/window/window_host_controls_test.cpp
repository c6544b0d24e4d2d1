// The window host with its controls, on SDL's dummy video driver: a virtual gamepad's buttons
// and a key remapped in the settings reach the machine as their PC keys, and a key pressed
// between a pause and its end does not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "machine/machine.h"
#include "machine/services.h"
#include "window/window_host.h"

namespace vpc {
namespace {

class KeyLog : public MachineObserver {
 public:
  void on_key_queued(Ticks /*stamp*/, uint8_t byte) override { bytes.push_back(byte); }
  std::vector<uint8_t> bytes;
};

SDL_Joystick* g_pad = nullptr;

void push_key(Uint32 type, SDL_Scancode scancode) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

// The player, as the game runs: the pad's A, then Z, then a pause with Space pressed in it,
// then the window closed.
void play() {
  wait_ms(50);  // the pad arrives
  SDL_JoystickSetVirtualButton(g_pad, SDL_CONTROLLER_BUTTON_A, 1);
  wait_ms(50);
  SDL_JoystickSetVirtualButton(g_pad, SDL_CONTROLLER_BUTTON_A, 0);
  wait_ms(50);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_Z);
  push_key(SDL_KEYUP, SDL_SCANCODE_Z);
  wait_ms(50);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
  push_key(SDL_KEYUP, SDL_SCANCODE_PAUSE);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  push_key(SDL_KEYDOWN, SDL_SCANCODE_PAUSE);
  push_key(SDL_KEYUP, SDL_SCANCODE_PAUSE);
  wait_ms(50);
  push_key(SDL_KEYUP, SDL_SCANCODE_SPACE);
  wait_ms(50);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  for (;;) wait_ms(20);
}

TEST(WindowHostControls, GamepadRemappedKeyAndPauseThroughTheHost) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The dummy driver's window never has the focus, without which SDL holds back the gamepad.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  WindowOptions options;
  options.scale = 1;
  options.player.keys.set(SDL_SCANCODE_Z, PcKey{0x22, false});  // Z sends G
  std::unique_ptr<Host> host = make_window_host(options);

  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  g_pad = SDL_JoystickOpen(index);
  ASSERT_NE(g_pad, nullptr) << SDL_GetError();

  KeyLog log;
  {
    Machine machine(".", host.get());
    machine.add_observer(&log);
    EXPECT_EQ(run_program(machine, play), 255);
  }
  SDL_JoystickClose(g_pad);
  SDL_JoystickDetachVirtual(index);
  host.reset();
  // A as Alt, Z as G; the Space pressed in the pause never came, nor its release after it.
  EXPECT_EQ(log.bytes, (std::vector<uint8_t>{0x38, 0xB8, 0x22, 0xA2}));
}

}  // namespace
}  // namespace vpc
