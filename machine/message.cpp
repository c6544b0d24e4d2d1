// Messages on standard error (or the host's sink) and the table of exit statuses that --help shows.
#include "machine/message.h"

#include <cstdio>
#include <string>

#include "machine/exit_status.h"

namespace vpc {
namespace {

// The length of the well-formed UTF-8 sequence that text starts with, or 0.
size_t utf8_length(std::string_view text) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of characters below
  // 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one above 0x9F
    // would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // The same for four bytes: below 0x90 is overlong after 0xF0, and above 0x8F after 0xF4 passes
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so a sequence cut off by the end of the text gives 0 without reading
  // past it.
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

std::string escaped_byte(unsigned char byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

}  // namespace

std::string printable(std::string_view text) {
  std::string shown;
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const size_t length = utf8_length(text.substr(i));
    // U+0080 to U+009F are controls too, encoded as 0xC2 and a byte below 0xA0. Only the 0xC2 is
    // escaped in this round; the byte left behind cannot start a sequence, so the next round
    // escapes it: U+0085 comes out as \xc2\x85.
    const bool control =
        byte < 0x20 || byte == 0x7F ||
        (byte == 0xC2 && length == 2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (length == 0 || control) {
      shown += escaped_byte(byte);
      ++i;
      continue;
    }
    shown += text.substr(i, length);
    i += length;
  }
  return shown;
}

// The limit counts the bytes of word before escaping, so the shown text can be longer.
std::string quoted_word(std::string_view word) {
  if (word.size() <= kQuotedWordBytes) return "'" + printable(word) + "'";
  size_t cut = kQuotedWordBytes;
  // Back to the start of a character: a continuation byte is 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
  if (cut == 0) cut = kQuotedWordBytes;  // no characters at all: cut the bytes as they are
  return "'" + printable(word.substr(0, cut)) + "...'";
}

namespace {
MessageSink message_sink = nullptr;
}  // namespace

void set_message_sink(MessageSink sink) {
  message_sink = sink;
}

// A newline inside text comes out as \x0a, so it cannot break the message into two lines; the sink
// gets the line without the final newline.
void print_message(std::string_view text) {
  std::string line(kMessagePrefix);
  line += printable(text);
  if (message_sink != nullptr) {
    message_sink(line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string exit_status_table() {
  struct Row {
    ExitStatus status;
    const char* suffix;
    const char* meaning;
  };
  static constexpr Row kRows[] = {
      {ExitStatus::kNormalEnd, "", "normal end"},
      {ExitStatus::kFault, "",
       "a data file missing, unreadable or malformed, no window, or no memory"},
      {ExitStatus::kBadCommandLine, "",
       "bad command line or keyboard script, or an output file cannot be opened"},
      {ExitStatus::kUntilReached, "", "--until reached"},
      {ExitStatus::kScriptUsedUp, "", "headless: keyboard script used up while waiting for a key"},
      {ExitStatus::kWriteFailed, "", "a write to an output file failed"},
      {ExitStatus::kSignalled, "+N", "stopped by signal N (SIGHUP 129, SIGINT 130, SIGTERM 143)"},
      {ExitStatus::kQuit, "", "quit with Esc, or the window closed"},
  };
  std::string table = "Exit status:\n";
  for (const Row& row : kRows) {
    const std::string number = std::to_string(code(row.status)) + row.suffix;
    // Pads the status to seven columns: "1" gets six spaces. A longer one would make the unsigned
    // subtraction wrap, so a suffix must keep it within seven.
    table += "  " + number + std::string(7 - number.size(), ' ') + row.meaning + "\n";
  }
  return table;
}

}  // namespace vpc
