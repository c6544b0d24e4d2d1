// The keyboard script of the headless host (and of demo playback in the window): one event a
// line, "<time-ms> <byte>...", "<time-ms> down <key>" or "<time-ms> up <key>"; '#' starts a
// comment; blank lines are skipped; times never decrease. A recording's header is comments too
// (recorders/movie_header.h), read beside the bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/emulated_time.h"
#include "recorders/movie_header.h"

namespace vpc {

struct ScriptedByte {
  Ticks stamp;
  uint8_t byte;
  friend bool operator==(const ScriptedByte&, const ScriptedByte&) = default;
};

// A malformed script; what() is "<file>:<line>: <what is wrong>" (or "<file>: cannot open ...").
// Words from the file are quoted printable and cut short, so what() is one whole line of text.
class KeyScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The longest script read: hours of play take a few MiB.
inline constexpr size_t kMaxKeyScriptBytes = size_t{16} << 20;

// The bytes of a script in order; file_name only names the script in error messages.
std::vector<ScriptedByte> parse_key_script(std::string_view text, std::string_view file_name);

// A script as read from its file: the bytes, and the header when it is a recording that has one.
struct KeyScript {
  std::vector<ScriptedByte> bytes;
  std::optional<MovieHeader> header;
};
// The script in a file, or on standard input when path is "-"; either is read up to
// kMaxKeyScriptBytes.
KeyScript load_key_script(const std::filesystem::path& path);

}  // namespace vpc
