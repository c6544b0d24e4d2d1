// A small line editor for INI text, and the temporary-file-and-rename write.
#include "player/settings_writer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vpc {
namespace {

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// One line as inih sees it.
struct ParsedLine {
  enum class Kind { other, section, setting } kind = Kind::other;
  std::string_view name;                  // section or setting name
  size_t value_begin = 0, value_end = 0;  // the value's place in the line
};

// Where an inline comment starts: a ';' after white space, as inih has it.
size_t inline_comment(std::string_view line, size_t from) {
  for (size_t i = from; i < line.size(); ++i) {
    if (line[i] == ';' && i > 0 && is_space(line[i - 1])) return i;
  }
  return line.size();
}

ParsedLine parse_line(std::string_view line) {
  ParsedLine parsed;
  size_t start = 0;
  while (start < line.size() && is_space(line[start])) ++start;
  if (start == line.size() || line[start] == ';' || line[start] == '#') return parsed;
  if (line[start] == '[') {
    const size_t close = line.find(']', start);
    if (close == std::string_view::npos) return parsed;
    parsed.kind = ParsedLine::Kind::section;
    parsed.name = trimmed(line.substr(start + 1, close - start - 1));
    return parsed;
  }
  const size_t end = inline_comment(line, start);
  const size_t separator = line.substr(0, end).find_first_of("=:", start);
  if (separator == std::string_view::npos) return parsed;
  parsed.kind = ParsedLine::Kind::setting;
  parsed.name = trimmed(line.substr(start, separator - start));
  size_t value_begin = separator + 1;
  while (value_begin < end && is_space(line[value_begin])) ++value_begin;
  size_t value_end = end;
  while (value_end > value_begin && is_space(line[value_end - 1])) --value_end;
  parsed.value_begin = value_begin;
  parsed.value_end = value_end;
  return parsed;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void set_value(std::vector<std::string>& lines, const SettingValue& value,
               const std::string& line_end) {
  std::optional<size_t> section_line, last_in_section, setting_line;
  bool in_section = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = parse_line(lines[i]);
    if (parsed.kind == ParsedLine::Kind::section) {
      in_section = same_letters(parsed.name, value.section);
      if (in_section) section_line = last_in_section = i;
    } else if (parsed.kind == ParsedLine::Kind::setting && in_section) {
      last_in_section = i;
      // The last one counts, as it does for the reader.
      if (same_letters(parsed.name, value.name)) setting_line = i;
    }
  }
  if (setting_line) {
    std::string& line = lines[*setting_line];
    const ParsedLine parsed = parse_line(line);
    line.replace(parsed.value_begin, parsed.value_end - parsed.value_begin, value.value);
    return;
  }
  const std::string setting = value.name + " = " + value.value;
  if (section_line) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*last_in_section + 1),
                 setting + (line_end == "\r\n" ? "\r" : ""));
    return;
  }
  const std::string cr = line_end == "\r\n" ? "\r" : "";
  if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back(cr);
  lines.push_back("[" + value.section + "]" + cr);
  lines.push_back(setting + cr);
}

std::runtime_error write_fault(const std::filesystem::path& path, const std::string& why) {
  return std::runtime_error(fmt::format("{}: cannot write ({})", path.string(), why));
}

}  // namespace

std::string with_settings(std::string_view text, std::span<const SettingValue> values) {
  const size_t first_end = text.find('\n');
  const std::string line_end =
      first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r' ? "\r\n"
                                                                                          : "\n";
  std::vector<std::string> lines = split_lines(text);
  for (const SettingValue& value : values) set_value(lines, value, line_end);
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

void replace_file_atomically(const std::filesystem::path& path, std::string_view text) {
  std::error_code error;
  std::filesystem::path target = path;
  if (std::filesystem::is_symlink(path, error)) {
    target = std::filesystem::weakly_canonical(path, error);
    if (error) throw write_fault(path, error.message());
  }
  std::filesystem::create_directories(target.parent_path(), error);
  if (error) throw write_fault(target, error.message());

  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
    // A file with no write permission is one the player keeps as it is, even from root.
    if ((mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      throw write_fault(target, "it is read-only");
    }
  }

  std::string temporary = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) throw write_fault(target, std::strerror(errno));
  const auto give_up = [&](const std::string& why) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return write_fault(target, why);
  };
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw give_up(std::strerror(errno));
    written += static_cast<size_t>(n);
  }
  if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) throw give_up(std::strerror(errno));
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    throw write_fault(target, std::strerror(errno));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    throw write_fault(target, why);
  }
}

void save_settings(const std::filesystem::path& path, std::span<const SettingValue> values) {
  std::string text = "# Palette Knight's settings: see the README or the manual page.\n";
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw write_fault(path, "cannot read it first");
    std::ostringstream read;
    read << in.rdbuf();
    text = read.str();
  }
  replace_file_atomically(path, with_settings(text, values));
}

}  // namespace vpc
