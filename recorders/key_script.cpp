// Reading keyboard scripts: each line is checked whole, and a fault names the file, the line
// number and what is wrong.
#include "recorders/key_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>

#include "keys/pc_keys.h"
#include "machine/message.h"
#include "recorders/ms_format.h"

namespace vpc {
namespace {

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t pos = 0;
  while (true) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(" \t\r", pos), line.size());
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// One or two hex digits, with or without "0x".
std::optional<uint8_t> parse_hex_byte(std::string_view word) {
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X'))
    word.remove_prefix(2);
  if (word.empty() || word.size() > 2) return std::nullopt;
  int value = 0;
  for (char c : word) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
  }
  return static_cast<uint8_t>(value);
}

bool is_word(std::string_view word, std::string_view lower_case) {
  return word.size() == lower_case.size() &&
         std::equal(word.begin(), word.end(), lower_case.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

// The bytes one line's event sends; throws a bare description of the fault. Words are read in
// any case, "DOWN Esc" as "down esc".
std::vector<uint8_t> line_bytes(const std::vector<std::string_view>& words) {
  if (words.size() < 2) throw std::invalid_argument("a time needs bytes, or down/up and a key");
  const bool down = is_word(words[1], "down");
  if (down || is_word(words[1], "up")) {
    if (words.size() < 3)
      throw std::invalid_argument(fmt::format("{} needs a key name", quoted_word(words[1])));
    if (words.size() > 3)
      throw std::invalid_argument(
          fmt::format("unexpected {} after the key name", quoted_word(words[3])));
    const KeyEntry* entry = key_by_script_name(words[2]);
    if (entry == nullptr)
      throw std::invalid_argument(fmt::format("unknown key {}", quoted_word(words[2])));
    return key_bytes(entry->key, down);
  }
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i < words.size(); ++i) {
    const std::optional<uint8_t> byte = parse_hex_byte(words[i]);
    if (!byte)
      throw std::invalid_argument(fmt::format("{} is not a byte in hex", quoted_word(words[i])));
    bytes.push_back(*byte);
  }
  return bytes;
}

// The whole stream, or a fault naming it once it passes kMaxKeyScriptBytes: a device such as
// /dev/zero, or a pipe that never ends, is stopped there rather than read until memory runs out.
std::string read_bounded(std::istream& in, const std::string& name) {
  std::string text;
  std::array<char, 64 * 1024> chunk;
  errno = 0;
  while (in) {
    in.read(chunk.data(), chunk.size());
    text.append(chunk.data(), static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxKeyScriptBytes) {
      throw KeyScriptError(fmt::format("{}: longer than {} MiB, the most a keyboard script may be",
                                       name, kMaxKeyScriptBytes >> 20));
    }
  }
  if (in.bad())
    throw KeyScriptError(fmt::format("{}: cannot read ({})", name, std::strerror(errno)));
  return text;
}

}  // namespace

std::vector<ScriptedByte> parse_key_script(std::string_view text, std::string_view file_name) {
  // A byte-order mark, as some editors write at the start of a UTF-8 file, is not a time.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    text.remove_prefix(kByteOrderMark.size());
  // UTF-16 would read as words cut up by NUL bytes: said once, for the whole file.
  const std::string_view start = text.substr(0, 2);
  if (start == "\xFF\xFE" || start == "\xFE\xFF")
    throw KeyScriptError(
        fmt::format("{}: UTF-16 text; a keyboard script is ASCII or UTF-8", file_name));
  std::vector<ScriptedByte> script;
  Ticks previous = 0;
  int line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_number;
    const size_t nul = line.find('\0');
    if (nul != std::string_view::npos) {
      throw KeyScriptError(fmt::format("{}:{}: a NUL byte at column {}; a keyboard script is text",
                                       file_name, line_number, nul + 1));
    }
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = split_words(line);
    if (words.empty()) continue;
    try {
      const std::optional<Ticks> stamp = parse_ms(words[0]);
      if (!stamp)
        throw std::invalid_argument(fmt::format("{} is not a time in ms", quoted_word(words[0])));
      if (*stamp < previous)
        throw std::invalid_argument(
            fmt::format("time {} is before the previous line's {}", words[0], format_ms(previous)));
      for (uint8_t byte : line_bytes(words)) script.push_back({*stamp, byte});
      previous = *stamp;
    } catch (const std::invalid_argument& fault) {
      throw KeyScriptError(fmt::format("{}:{}: {}", file_name, line_number, fault.what()));
    }
  }
  return script;
}

KeyScript load_key_script(const std::filesystem::path& path) {
  const auto parsed = [](const std::string& text, const std::string& name) {
    return KeyScript{parse_key_script(text, name), read_movie_header(text)};
  };
  if (path == "-") return parsed(read_bounded(std::cin, "standard input"), "standard input");
  const std::string name = path.string();
  std::error_code no_status;
  if (std::filesystem::is_directory(path, no_status)) {
    throw KeyScriptError(fmt::format("{}: is a folder, not a keyboard script", name));
  }
  errno = 0;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw KeyScriptError(fmt::format("{}: cannot open ({})", name, std::strerror(errno)));
  }
  return parsed(read_bounded(file, name), name);
}

}  // namespace vpc
