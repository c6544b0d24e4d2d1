// The looks of the picture in the window, and their names in the settings: one table for every
// host, the settings file's reader included.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vpc {

// How the picture is put into the window: the sharp scale (whole multiples without smoothing,
// then a smooth step to the window), whole multiples only (bars where they do not fill it),
// or whole rows with a CRT's scanlines.
enum class Look : uint8_t { sharp, pixel_perfect, crt };

// The look's name in the settings ("sharp", "pixel-perfect", "crt"), and the look of a name.
const char* look_name(Look look);
std::optional<Look> look_by_name(std::string_view name);
// The looks in turn, as the host's key steps through them.
Look next_look(Look look);

}  // namespace vpc
