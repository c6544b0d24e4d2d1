// One line of the settings file as inih reads it: white space around a line is dropped, ';' and
// '#' start a comment line, a ';' after white space starts an inline comment, '=' or ':' parts a
// name from its value, a UTF-8 byte order mark is skipped on the first line, and a line ends at
// a NUL byte. The reader names every faulty line with it, and the writer edits only the lines
// the reader sees as settings.
#pragma once
#include <cstddef>
#include <string_view>

namespace vpc {

// The characters of a line (besides its end) that fit inih's line buffer.
inline constexpr size_t kMaxIniLine = 198;

struct IniLine {
  enum class Kind { blank, section, setting, too_long, faulty } kind = Kind::blank;
  // A section's name as inih keeps it (not trimmed, at most 49 characters), or a setting's.
  std::string_view name;
  // A setting's value, and its place in the line (without white space and inline comment; no
  // value is placed right after the '=' or ':').
  std::string_view value;
  size_t value_begin = 0;
  size_t value_end = 0;
};

// `line` is without its '\n'; `first` says it is the file's first line.
IniLine classify_ini_line(std::string_view line, bool first);

}  // namespace vpc
