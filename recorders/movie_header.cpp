// Writing and reading the movie header. Reading looks only at the first few comment lines and
// takes a field only in its exact form, each bounded in length, so that any text is read safely
// and what is not a field stays a comment.
#include "recorders/movie_header.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "machine/message.h"

namespace vpc {
namespace {

constexpr std::string_view kMarker = "palette-knight movie 1";
constexpr size_t kRerecordsDigits = 10;  // every uint32_t
// Past these the lines at the top are not a header: its own lines are short and few.
constexpr size_t kMaxHeaderLines = 16;
constexpr size_t kMaxHeaderLineBytes = 512;
constexpr size_t kMaxVersionBytes = 32;
constexpr size_t kMaxSaveNameBytes = 255;

bool is_hex_digest(std::string_view word) {
  return word.size() == 64 && std::all_of(word.begin(), word.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

bool is_version(std::string_view word) {
  return !word.empty() && word.size() <= kMaxVersionBytes &&
         std::all_of(word.begin(), word.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '-' || c == '+' || c == '~' || c == '_';
         });
}

std::optional<uint32_t> parse_count(std::string_view word) {
  if (word.empty() || word.size() > kRerecordsDigits) return std::nullopt;
  uint64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// The text after "# ", without the line's end and trailing blanks ("" for a comment in another
// form); nullopt for a line that is no comment.
std::optional<std::string_view> comment_text(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  if (line.substr(0, 1) != "#") return std::nullopt;
  if (line.substr(0, 2) != "# ") return "";
  return line.substr(2);
}

// Takes one "key value" line into the header when it is a field in its exact form.
void read_field(std::string_view text, MovieHeader& header, std::vector<std::string_view>& seen) {
  const size_t space = text.find(' ');
  if (space == std::string_view::npos) return;
  const std::string_view key = text.substr(0, space);
  const std::string_view value = text.substr(space + 1);
  // The first of a field repeated counts.
  if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
  if (key == "version" && (value == "unknown" || is_version(value))) {
    if (value != "unknown") header.version = value;
  } else if (key == "data" && (value == "sha256 unknown" || (value.substr(0, 7) == "sha256 " &&
                                                             is_hex_digest(value.substr(7))))) {
    if (value != "sha256 unknown") header.data_sha256 = value.substr(7);
  } else if (key == "start" && value == "power-on") {
    // The start every header without a save has.
  } else if (key == "start" && value.substr(0, 5) == "save " && value.size() > 5 &&
             value.size() - 5 <= kMaxSaveNameBytes) {
    header.start_save = value.substr(5);
  } else if (key == "rerecords" && parse_count(value)) {
    header.rerecords = *parse_count(value);
  } else {
    return;
  }
  seen.push_back(key);
}

}  // namespace

MovieHeaderText movie_header_text(const MovieHeader& header) {
  std::string lines =
      fmt::format("# {}\n# version {}\n# data sha256 {}\n# start {}\n# rerecords ", kMarker,
                  header.version.empty() ? "unknown" : printable(header.version),
                  header.data_sha256.empty() ? "unknown" : printable(header.data_sha256),
                  header.start_save.empty() ? "power-on" : "save " + printable(header.start_save));
  const size_t rerecords_at = lines.size();
  lines += rerecords_digits(header.rerecords) + "\n";
  return {std::move(lines), rerecords_at};
}

std::string rerecords_digits(uint32_t rerecords) {
  return fmt::format("{:0{}}", rerecords, kRerecordsDigits);
}

std::optional<MovieHeader> read_movie_header(std::string_view script) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (script.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    script.remove_prefix(kByteOrderMark.size());
  std::optional<MovieHeader> header;
  std::vector<std::string_view> seen;
  size_t pos = 0;
  for (size_t n = 0; n < kMaxHeaderLines && pos < script.size(); ++n) {
    const size_t end = std::min(script.find('\n', pos), script.size());
    const std::string_view line = script.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() > kMaxHeaderLineBytes) break;
    const std::optional<std::string_view> text = comment_text(line);
    if (!text) break;
    if (!header) {
      if (*text == kMarker) header.emplace();
    } else {
      read_field(*text, *header, seen);
    }
  }
  return header;
}

}  // namespace vpc
