// Keyboard scripts and emulated-ms text: good lines, each kind of fault with its message, and
// times that read back as the same tick.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <streambuf>

#include "recorders/key_script.h"
#include "recorders/ms_format.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

// Times need not rise: events on the same ms are taken and keep their order in the text. Key names
// and down/up are matched in either case, and a digit after down or up names a key, so "500 up 0"
// gives 0x8B and not a zero byte.
TEST(KeyScript, ReadsBytesNamedKeysCommentsAndBlankLines) {
  const std::string text =
      "# title\n"
      "\n"
      "100 down space   # a comment after the event\n"
      "100.5 up space\r\n"
      "200 e0 0x4D CD 1\n"
      "300 down left\n"
      "300 up ralt\n"
      "  400\tdown kpright\n"
      "500 down z\n"
      "500 up 0\n"
      "600 DOWN Esc\n"
      "600 Up KPLEFT\n";
  // A release is the press code with bit 7 set, so space gives 0x39 and then 0xB9. Left and ralt
  // are extended keys: 0xE0 goes before the code as an entry of its own at the same tick. kpright
  // and kpleft send the bare codes 0x4D and 0xCB.
  const std::vector<ScriptedByte> expected = {
      {100 * kTicksPerMs, 0x39}, {100 * kTicksPerMs + kTicksPerMs / 2, 0xB9},
      {200 * kTicksPerMs, 0xE0}, {200 * kTicksPerMs, 0x4D},
      {200 * kTicksPerMs, 0xCD}, {200 * kTicksPerMs, 0x01},
      {300 * kTicksPerMs, 0xE0}, {300 * kTicksPerMs, 0x4B},
      {300 * kTicksPerMs, 0xE0}, {300 * kTicksPerMs, 0xB8},
      {400 * kTicksPerMs, 0x4D}, {500 * kTicksPerMs, 0x2C},
      {500 * kTicksPerMs, 0x8B}, {600 * kTicksPerMs, 0x01},
      {600 * kTicksPerMs, 0xCB},
  };
  EXPECT_EQ(parse_key_script(text, "keys.txt"), expected);
}

TEST(KeyScript, EachFaultNamesTheFileTheLineAndWhatIsWrong) {
  using namespace std::string_literals;
  // Inputs with a NUL need the s suffix, which keeps the literal's whole length; without it the
  // string would end at the first NUL. The UTF-16 literals are split because \0 followed by a
  // digit would be read as one octal escape. In the last cases a quote holds at most 40 bytes:
  // after 39 ones a two-byte character would end at byte 41 and is dropped, while after 38 it ends
  // at byte 40 and stays.
  const std::pair<std::string, const char*> cases[] = {
      {"10 1e\n\nabc 1e\n", "keys.txt:3: 'abc' is not a time in ms"},
      {"-5 1e\n", "keys.txt:1: '-5' is not a time in ms"},
      {"1.2.3 1e\n", "keys.txt:1: '1.2.3' is not a time in ms"},
      {"1e3 1e\n", "keys.txt:1: '1e3' is not a time in ms"},
      {"200 1e\n100 9e\n", "keys.txt:2: time 100 is before the previous line's 200"},
      {"10 1g\n", "keys.txt:1: '1g' is not a byte in hex"},
      {"10 100\n", "keys.txt:1: '100' is not a byte in hex"},
      {"10 0x\n", "keys.txt:1: '0x' is not a byte in hex"},
      {"10 down shift\n", "keys.txt:1: unknown key 'shift'"},
      {"10 down\n", "keys.txt:1: 'down' needs a key name"},
      {"10 up\n", "keys.txt:1: 'up' needs a key name"},
      {"10 down esc esc\n", "keys.txt:1: unexpected 'esc' after the key name"},
      {"10\n", "keys.txt:1: a time needs bytes, or down/up and a key"},
      // Bytes that are not text: said whole, in words of the file, never cut at the NUL.
      {"10 1e\n500\0 1e\n"s, "keys.txt:2: a NUL byte at column 4; a keyboard script is text"},
      {"10 1e # \0\n"s, "keys.txt:1: a NUL byte at column 9; a keyboard script is text"},
      {"\xFF\xFE"
       "5\0"
       "0\0 \0"
       "1\0e\0\n\0"s,
       "keys.txt: UTF-16 text; a keyboard script is ASCII or UTF-8"},
      {"\xFE\xFF"
       "\0"
       "5\0 \0"
       "1\0e\0\n"s,
       "keys.txt: UTF-16 text; a keyboard script is ASCII or UTF-8"},
      {"10 down \x7f\x01\n", "keys.txt:1: unknown key '\\x7f\\x01'"},
      // A huge word is quoted by its start, never cut inside a character.
      {"10 " + std::string(10'000'000, '7') + "\n",
       "keys.txt:1: '7777777777777777777777777777777777777777...' is not a byte in hex"},
      {std::string(39, '1') + "\xC3\xA9\xC3\xA9 1e\n",
       "keys.txt:1: '111111111111111111111111111111111111111...' is not a time in ms"},
      {std::string(38, '1') + "\xC3\xA9\xC3\xA9 1e\n",
       "keys.txt:1: '11111111111111111111111111111111111111\xC3\xA9...' is not a time in ms"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(message);
    try {
      parse_key_script(text, "keys.txt");
      // ADD_FAILURE, unlike FAIL, lets the remaining cases run. The text is clipped because one
      // input is ten million bytes long.
      ADD_FAILURE() << "accepted: " << text.substr(0, 60);
    } catch (const KeyScriptError& error) {
      EXPECT_STREQ(error.what(), message);
    }
  }
}

TEST(KeyScript, AMissingFileIsNamed) {
  try {
    load_key_script("/nonexistent/keys.txt");
    FAIL() << "no error";
  } catch (const KeyScriptError& error) {
    // The words in brackets are the system's own text for the open error.
    EXPECT_STREQ(error.what(), "/nonexistent/keys.txt: cannot open (No such file or directory)");
  }
}

// Endless zero bytes, as a pipe from /dev/zero gives them.
class EndlessZeros : public std::streambuf {
 protected:
  // Every refill offers the same 4096 zeros and end of file is never reported, so a reader ends
  // only if it keeps its own count.
  int_type underflow() override {
    setg(zeros_.data(), zeros_.data(), zeros_.data() + zeros_.size());
    // underflow returns the character now at the read position, here 0, which differs from the
    // end-of-file value.
    return 0;
  }

 private:
  std::array<char, 4096> zeros_{};
};

TEST(KeyScript, ReadingStopsAtTheLimitAndNamesTheScript) {
  testing::ScratchFolder scratch;
  const std::string over = (scratch / "over.txt").string();
  const std::string at = (scratch / "at.txt").string();
  std::string comment_lines;
  while (comment_lines.size() < kMaxKeyScriptBytes) comment_lines += std::string(1023, '#') + "\n";
  // Six bytes are cut off to make room for the six of "\n5 1e\n", so the script is just the limit
  // long. The cut falls inside a comment, so the added text must begin with a newline or the event
  // would be part of that comment.
  comment_lines.resize(kMaxKeyScriptBytes - 6);
  comment_lines += "\n5 1e\n";
  testing::write_file(at, comment_lines);
  // One more newline puts this file a single byte over the limit.
  testing::write_file(over, comment_lines + "\n");
  EXPECT_EQ(load_key_script(at).bytes, (std::vector<ScriptedByte>{{5 * kTicksPerMs, 0x1e}}))
      << "a script of just the limit is read";

  // Endless zeros would also fail as NUL bytes, so these messages show that the length is judged
  // first.
  const std::pair<std::string, std::string> cases[] = {
      {over, over + ": longer than 16 MiB, the most a keyboard script may be"},
      {"/dev/zero", "/dev/zero: longer than 16 MiB, the most a keyboard script may be"},
      {"-", "standard input: longer than 16 MiB, the most a keyboard script may be"},
  };
  EndlessZeros zeros;
  std::streambuf* const standard_input = std::cin.rdbuf(&zeros);
  for (const auto& [path, message] : cases) {
    SCOPED_TRACE(path);
    try {
      load_key_script(path);
      ADD_FAILURE() << "no error";
    } catch (const KeyScriptError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  // std::cin outlives the local buffer, so it must get its own back before the test returns.
  std::cin.rdbuf(standard_input);
}

TEST(MsFormat, RoundsToThreeDecimalsAndStripsTrailingZeros) {
  // 36 refreshes last about 514.2857 ms, which shows rounding up rather than cutting off.
  const std::pair<Ticks, const char*> cases[] = {
      {0, "0"},
      {500 * kTicksPerMs, "500"},
      {36 * kRefreshTicks, "514.286"},
      {kTicksPerMs / 2, "0.5"},
      {kTicksPerMs / 10, "0.1"},
      {kDacWriteTicks, "0.019"},
  };
  for (auto [t, text] : cases) EXPECT_EQ(format_ms(t), text);
}

// The longest time a script may give, twelve digits of ms, once overflowed 64 bits when scaled
// (found by the key script fuzzer in the message of a time that goes back).
TEST(MsFormat, TheLongestTimesAScriptMayGiveAreWrittenWhole) {
  const Ticks longest = *parse_ms("999999999999.99999");
  // With three decimals the fraction .99999 rounds up and carries through all twelve nines, giving
  // thirteen digits. With kExactMsDecimals nothing is lost and the tick comes back.
  EXPECT_EQ(format_ms(longest), "1000000000000");
  EXPECT_EQ(parse_ms(format_ms(longest, kExactMsDecimals)), longest);
  try {
    parse_key_script("244444444440.5 1e\n10.5 1e\n", "keys.txt");
    ADD_FAILURE() << "a time going back was taken";
  } catch (const KeyScriptError& error) {
    EXPECT_STREQ(error.what(),
                 "keys.txt:2: time 10.5 is before the previous line's 244444444440.5");
  }
}

TEST(MsFormat, FiveDecimalsReadBackAsTheSameTick) {
  // A step of 7 ticks samples many fractions of a ms without trying each one. To read back, no two
  // of these ticks may share the same text.
  for (Ticks t = 0; t < 3 * kTicksPerMs; t += 7) {
    ASSERT_EQ(parse_ms(format_ms(t, kExactMsDecimals)), t) << t;
  }
}

}  // namespace
}  // namespace vpc
