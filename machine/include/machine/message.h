// The program's one way to say something on standard error (or where its host says): a line
// with its prefix, "palette-knight: <text>".
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vpc {

inline constexpr std::string_view kMessagePrefix = "palette-knight: ";

// The text with every control character and every byte that is not well-formed UTF-8 written
// as \xNN, so that bytes from a file never reach the terminal raw.
std::string printable(std::string_view text);

// A word from a file as a message quotes it: 'word', printable, and cut after its first
// kQuotedWordBytes bytes (never inside a character) with "..." so that a huge word cannot fill
// the terminal.
inline constexpr size_t kQuotedWordBytes = 40;
std::string quoted_word(std::string_view word);

// Writes the whole line at once, the text made printable, and flushes it; or hands the line
// (prefix and text, no newline) to the sink, when one is set.
void print_message(std::string_view text);

// Where the lines go instead of standard error, for a host whose messages have a place of their
// own (a libretro front-end's log); nullptr for standard error again.
using MessageSink = void (*)(const std::string& line);
void set_message_sink(MessageSink sink);

}  // namespace vpc
