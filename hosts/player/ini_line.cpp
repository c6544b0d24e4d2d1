// inih's line rules, step for step as its ini_parse_stream takes a line.
#include "ini_line.h"

#include <cctype>

namespace vpc {
namespace {

// inih's MAX_SECTION, less its NUL.
constexpr size_t kMaxSectionName = 49;

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The first of `stops` from `from`, or an inline comment, or the end (inih's
// find_chars_or_comment: the search starts as if after a non-space).
size_t find_stop_or_comment(std::string_view line, size_t from, std::string_view stops) {
  bool was_space = false;
  for (size_t i = from; i < line.size(); ++i) {
    if (stops.find(line[i]) != std::string_view::npos) return i;
    if (was_space && line[i] == ';') return i;
    was_space = is_space(line[i]);
  }
  return line.size();
}

}  // namespace

IniLine classify_ini_line(std::string_view line, bool first) {
  IniLine result;
  if (line.size() > kMaxIniLine) {
    result.kind = IniLine::Kind::too_long;
    return result;
  }
  line = line.substr(0, line.find('\0'));
  size_t start = 0;
  if (first && line.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  size_t end = line.size();
  while (end > start && is_space(line[end - 1])) --end;
  while (start < end && is_space(line[start])) ++start;
  line = line.substr(0, end);
  if (start == end || line[start] == ';' || line[start] == '#') return result;

  if (line[start] == '[') {
    const size_t close = find_stop_or_comment(line, start + 1, "]");
    if (close == line.size() || line[close] != ']') {
      result.kind = IniLine::Kind::faulty;
      return result;
    }
    result.kind = IniLine::Kind::section;
    result.name = line.substr(start + 1, std::min(close - start - 1, kMaxSectionName));
    return result;
  }

  const size_t separator = find_stop_or_comment(line, start, "=:");
  if (separator == line.size() || (line[separator] != '=' && line[separator] != ':')) {
    result.kind = IniLine::Kind::faulty;
    return result;
  }
  size_t name_end = separator;
  while (name_end > start && is_space(line[name_end - 1])) --name_end;
  size_t value_begin = separator + 1;
  size_t value_end = find_stop_or_comment(line, value_begin, "");
  while (value_begin < value_end && is_space(line[value_begin])) ++value_begin;
  while (value_end > value_begin && is_space(line[value_end - 1])) --value_end;
  // No value: its place is right after the separator, before the white space of a comment.
  if (value_begin == value_end) value_begin = value_end = separator + 1;
  result.kind = IniLine::Kind::setting;
  result.name = line.substr(start, name_end - start);
  result.value = line.substr(value_begin, value_end - value_begin);
  result.value_begin = value_begin;
  result.value_end = value_end;
  return result;
}

}  // namespace vpc
