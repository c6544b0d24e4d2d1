// Opening gamepads as they arrive, and their buttons and stick as gamepad inputs.
#include "window_gamepad.h"

#include <algorithm>
#include <optional>

namespace vpc {
namespace {

// Gamepad sources are told apart by the joystick's instance id, 32 inputs apart.
KeySource source_of(SDL_JoystickID id, PadInput input) {
  return {KeySource::Kind::gamepad,
          static_cast<uint16_t>((static_cast<uint32_t>(id) % 2048u) * 32u +
                                static_cast<uint32_t>(input))};
}

std::optional<PadInput> button_input(Uint8 button) {
  // SDL's buttons A to D-pad right come in the order of PadInput's first entries.
  static_assert(SDL_CONTROLLER_BUTTON_A == static_cast<int>(PadInput::a) &&
                SDL_CONTROLLER_BUTTON_START == static_cast<int>(PadInput::start) &&
                SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(PadInput::dpad_right));
  if (button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) return std::nullopt;
  return static_cast<PadInput>(button);
}

}  // namespace

Gamepads::Gamepads() {
  // Controllers already plugged in arrive as device-added events like later ones.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
  const auto found =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
  return found == pads_.end() ? nullptr : &*found;
}

void Gamepads::change(Pad& pad, PadInput input, bool down, std::vector<PadChange>& changes) {
  const auto bit = static_cast<size_t>(input);
  if (pad.down[bit] == down) return;
  pad.down[bit] = down;
  changes.push_back({source_of(pad.id, input), input, down});
}

void Gamepads::stick(Pad& pad, StickAxis& axis, int position, PadInput negative, PadInput positive,
                     std::vector<PadChange>& changes) {
  const std::optional<int> direction = axis.move(position);
  if (!direction) return;
  change(pad, negative, *direction < 0, changes);
  change(pad, positive, *direction > 0, changes);
}

std::vector<PadChange> Gamepads::handle(const SDL_Event& event) {
  std::vector<PadChange> changes;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device index here; the same pad may be announced twice.
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
      if (find(id) != nullptr) break;
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        pads_.push_back({controller, id, {}, {}, {}});
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      Pad* pad = find(event.cdevice.which);
      if (pad == nullptr) break;
      for (size_t i = 0; i < kPadInputs; ++i)
        change(*pad, static_cast<PadInput>(i), false, changes);
      SDL_GameControllerClose(pad->controller);
      pads_.erase(pads_.begin() + (pad - pads_.data()));
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = find(event.cbutton.which);
      const std::optional<PadInput> input = button_input(event.cbutton.button);
      if (pad != nullptr && input) {
        change(*pad, *input, event.type == SDL_CONTROLLERBUTTONDOWN, changes);
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = find(event.caxis.which);
      if (pad == nullptr) break;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        stick(*pad, pad->x, event.caxis.value, PadInput::stick_left, PadInput::stick_right,
              changes);
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        // SDL's y axis points down.
        stick(*pad, pad->y, event.caxis.value, PadInput::stick_up, PadInput::stick_down, changes);
      }
      break;
    }
    default:
      break;
  }
  return changes;
}

}  // namespace vpc
