// A small line editor for INI text, on the reader's own line rules, and the write into the
// settings file's inode under its lock.
#include "player/settings_writer.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "ini_line.h"
#include "machine/ascii_case.h"
#include "player/settings.h"
#include "settings_file.h"

namespace vpc {
namespace {

bool is_space(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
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
    const IniLine parsed = classify_ini_line(lines[i], i == 0);
    if (parsed.kind == IniLine::Kind::section) {
      in_section = same_ignoring_case(parsed.name, value.section);
      if (in_section) section_line = last_in_section = i;
    } else if (parsed.kind == IniLine::Kind::setting && in_section) {
      last_in_section = i;
      // The last one counts, as it does for the reader.
      if (same_ignoring_case(parsed.name, value.name)) setting_line = i;
    }
  }
  const std::string cr = line_end == "\r\n" ? "\r" : "";
  const std::string setting = value.name + " = " + value.value;
  if (setting_line) {
    std::string edited = lines[*setting_line];
    const bool first = *setting_line == 0;
    const IniLine parsed = classify_ini_line(edited, first);
    // In place of no value, a space first: "volume =" becomes "volume = 40".
    edited.replace(parsed.value_begin, parsed.value_end - parsed.value_begin,
                   parsed.value.empty() ? " " + value.value : value.value);
    // A line that would not read back as the new value (grown too long for the reader, say)
    // stays as it was, and a line after it wins.
    const IniLine result = classify_ini_line(edited, first);
    if (result.kind == IniLine::Kind::setting && result.value == value.value) {
      lines[*setting_line] = edited;
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*setting_line + 1), setting + cr);
    }
    return;
  }
  if (section_line) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*last_in_section + 1), setting + cr);
    return;
  }
  if (!lines.empty() && !trimmed(lines.back()).empty()) lines.push_back(cr);
  lines.push_back("[" + value.section + "]" + cr);
  lines.push_back(setting + cr);
}

std::runtime_error write_fault(const std::filesystem::path& path, const std::string& why) {
  return std::runtime_error(fmt::format("{}: cannot write ({})", path.string(), why));
}

constexpr const char* kNewFileHeader =
    "# Palette Knight's settings: see the README or the manual page.\n";

// A first save: the folder and an empty file, which another window may have made first.
void create_settings_file(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) throw write_fault(path, error.message());
  const FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.valid() || errno == EEXIST) {
    // A link to no file is not followed to make one where it points.
    if (!fd.valid() && std::filesystem::is_symlink(path, error) &&
        !std::filesystem::exists(path, error)) {
      throw write_fault(path, "a link to no file");
    }
    return;
  }
  throw write_fault(path, std::strerror(errno));
}

void write_all(int fd, std::string_view text, off_t offset) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::pwrite(fd, text.data() + written, text.size() - written,
                               offset + static_cast<off_t>(written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(n < 0 ? errno : EIO, std::generic_category());
    written += static_cast<size_t>(n);
  }
}

// The new text goes into a temporary file beside the settings file first, then over the
// settings file's own content (its inode, so its owner, mode and hard links stay), which is cut
// to length. Space for it is taken before the first byte changes, so a full disk leaves the file
// as it was; a write that fails after that leaves the copy beside it and says where.
void write_through_copy(int fd, const std::filesystem::path& path, const std::string& text) {
  std::string copy = (path.parent_path() / (path.filename().string() + ".XXXXXX")).string();
  const FileDescriptor copy_fd(::mkstemp(copy.data()));
  if (!copy_fd.valid())
    throw write_fault(path, std::string("no temporary file: ") + std::strerror(errno));
  const auto size = static_cast<off_t>(text.size());
  try {
    write_all(copy_fd.get(), text, 0);
    if (::fsync(copy_fd.get()) != 0) throw std::system_error(errno, std::generic_category());
    if (::fallocate(fd, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    ::unlink(copy.c_str());
    throw write_fault(path, error.code().message());
  }
  try {
    write_all(fd, text, 0);
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    throw write_fault(path, error.code().message() + "; the new settings are in " + copy);
  }
  ::unlink(copy.c_str());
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

SaveResult save_settings(const std::filesystem::path& path, std::span<const SettingValue> values) {
  OpenedSettingsFile file = open_settings_file(path, SettingsAccess::change);
  if (file.state == OpenedSettingsFile::State::missing) {
    create_settings_file(path);
    file = open_settings_file(path, SettingsAccess::change);
  }
  switch (file.state) {
    case OpenedSettingsFile::State::missing:
      throw write_fault(path, "it vanished as it was made");
    case OpenedSettingsFile::State::null_device:
      return SaveResult::never_saved;
    case OpenedSettingsFile::State::refused:
      throw write_fault(path, file.why);
    case OpenedSettingsFile::State::open:
      break;
  }
  std::optional<std::string> text;
  try {
    text = read_settings_text(file.fd.get());
  } catch (const std::system_error& error) {
    throw write_fault(path, error.code().message());
  }
  if (!text) {
    throw write_fault(path, std::string("larger than ") + kMaxSettingsFileSize +
                                ", the most a settings file may be");
  }
  if (!parse_settings(*text, path.string()).write_back)
    throw write_fault(path, "not a settings file");
  const std::string changed = with_settings(text->empty() ? kNewFileHeader : *text, values);
  if (changed == *text) return SaveResult::unchanged;
  write_through_copy(file.fd.get(), path, changed);
  return SaveResult::written;
}

}  // namespace vpc
