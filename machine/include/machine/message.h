// The program's one way to say something on standard error: a line with its prefix,
// "palette-knight: <text>".
#pragma once
#include <string>
#include <string_view>

namespace vpc {

inline constexpr std::string_view kMessagePrefix = "palette-knight: ";

// The text with every control character and every byte that is not well-formed UTF-8 written
// as \xNN, so that bytes from a file never reach the terminal raw.
std::string printable(std::string_view text);

// Writes the whole line at once, the text made printable, and flushes it.
void print_message(std::string_view text);

}  // namespace vpc
