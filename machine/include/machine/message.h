// The program's one way to say something on standard error: a line with its prefix,
// "palette-knight: <text>".
#pragma once
#include <string_view>

namespace vpc {

inline constexpr std::string_view kMessagePrefix = "palette-knight: ";

// Writes the whole line at once and flushes it.
void print_message(std::string_view text);

}  // namespace vpc
