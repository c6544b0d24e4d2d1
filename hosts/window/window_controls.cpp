// SDL's events to the player's controls.
#include "window_controls.h"

namespace vpc {

WindowControls::WindowControls(PlayerSettings settings,
                               std::optional<std::filesystem::path> settings_file)
    : player_(std::move(settings), make_file_saver(std::move(settings_file))) {}

ScreenRequest WindowControls::handle(const SDL_Event& event, Machine& machine) {
  // SDL's scancodes are the USB HID usage ids the key table is keyed by.
  const auto usage = [&event] { return static_cast<uint16_t>(event.key.keysym.scancode); };
  switch (event.type) {
    case SDL_KEYDOWN:
      // SDL's own auto-repeat is dropped: the keyboard's typematic repeat is emulated instead.
      if (event.key.repeat != 0) return ScreenRequest::none;
      return player_.key_down(usage(), (event.key.keysym.mod & KMOD_ALT) != 0, machine);
    case SDL_KEYUP:
      return player_.key_up(usage(), machine);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        player_.focus_lost();
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        player_.focus_gained(machine);
      }
      return ScreenRequest::none;
    default:
      break;
  }
  for (const PadChange& change : gamepads_.handle(event)) {
    player_.pad_input(change.source, change.input, change.down, machine);
  }
  return ScreenRequest::none;
}

}  // namespace vpc
