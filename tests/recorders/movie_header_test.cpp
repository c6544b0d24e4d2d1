// The movie header: written and read back field for field, its count rewritable in place, and
// read from any text without refusing it: what is not a field in its exact form stays a comment.
#include "recorders/movie_header.h"

#include <gtest/gtest.h>

#include "recorders/key_script.h"

namespace vpc {
namespace {

// The right length and lowercase hex letters, so it passes as a SHA-256 digest.
const std::string kDigest(64, 'c');
constexpr const char* kFirstLine = "# keyboard bytes as they reached the machine\n";

// Compares field by field: a field added to MovieHeader must be added here too, or these tests
// will not notice when it is lost.
bool same(const MovieHeader& a, const MovieHeader& b) {
  return a.version == b.version && a.data_sha256 == b.data_sha256 && a.start_save == b.start_save &&
         a.rerecords == b.rerecords;
}

TEST(MovieHeader, ReadsBackWhatIsWrittenAndItsCountIsRewrittenInPlace) {
  // Empty strings stand for fields with no value, and 4294967295 is the largest 32-bit count.
  const MovieHeader cases[] = {
      {"1.4.0", kDigest, "", 0},
      {"1.4.0-rc1", "", "slot 3", 4294967295u},
      {"", kDigest, "quick", 17},
  };
  for (const MovieHeader& written : cases) {
    SCOPED_TRACE(written.start_save);
    const MovieHeaderText header = movie_header_text(written);
    const std::string script = kFirstLine + header.lines + "100 down space\n";
    const std::optional<MovieHeader> read = read_movie_header(script);
    ASSERT_TRUE(read.has_value()) << script;
    EXPECT_TRUE(same(*read, written)) << script;
    // The header is made of comment lines, so the key script parser must still find only the one
    // event.
    EXPECT_EQ(parse_key_script(script, "movie.keys"),
              (std::vector<ScriptedByte>{{100 * kTicksPerMs, 0x39}}));

    std::string rewritten = script;
    const std::string digits = rerecords_digits(1234);
    // Equal widths let the count be written over without moving the bytes after it: 1234 takes the
    // same ten digits as 4294967295.
    ASSERT_EQ(digits.size(), rerecords_digits(written.rerecords).size()) << "fixed width";
    // rerecords_at counts from the start of the header's lines, so the length of the line before
    // them is added.
    rewritten.replace(std::string(kFirstLine).size() + header.rerecords_at, digits.size(), digits);
    MovieHeader expected = written;
    expected.rerecords = 1234;
    ASSERT_TRUE(read_movie_header(rewritten).has_value());
    EXPECT_TRUE(same(*read_movie_header(rewritten), expected)) << rewritten;
  }
  EXPECT_EQ(movie_header_text({"1.4.0", kDigest, "", 2}).lines,
            "# palette-knight movie 1\n# version 1.4.0\n# data sha256 " + kDigest +
                "\n# start power-on\n# rerecords 0000000002\n");
  // A raw newline in the name would leave "b" on a line of its own, outside the comment.
  EXPECT_NE(movie_header_text({"1.4.0", "", "a\nb", 0}).lines.find("\n# start save a\\x0ab\n"),
            std::string::npos)
      << "a save's name stays on its line";
}

TEST(MovieHeader, AFieldNotInItsExactFormIsAComment) {
  const std::string marker = "# palette-knight movie 1\n";
  struct Case {
    std::string text;
    std::optional<MovieHeader> expected;
  };
  // A marker after an event, after sixteen lines or after a very long line is not found. The first
  // valid value of a field wins: of rerecords 7 and 8, 7 is kept. A malformed value does not use
  // up its field, so a good digest after an uppercase one is read, but "unknown" does count as
  // given. 4294967296 is one too large for 32 bits, and 00000000001 has eleven digits. In the last
  // case the blank line ends the header, so the version below it is not read.
  const Case cases[] = {
      {"# keyboard bytes\n100 down space\n", std::nullopt},
      {"# palette-knight movie 2\n# version 1.4.0\n", std::nullopt},
      {"100 down space\n" + marker + "# version 1.4.0\n", std::nullopt},
      {std::string(16, '\n') + marker, std::nullopt},
      {"# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n# x\n" + marker,
       std::nullopt},
      {"# " + std::string(600, 'x') + "\n" + marker, std::nullopt},
      {"\xEF\xBB\xBF" + marker + "# version 1.4.0\r\n# data sha256 " + kDigest + "  \r\n",
       MovieHeader{"1.4.0", kDigest, "", 0}},
      {marker + "# version 1.4.0\n# version 9\n# rerecords 7\n# rerecords 8\n",
       MovieHeader{"1.4.0", "", "", 7}},
      {marker + "# data sha256 " + std::string(64, 'C') + "\n# data sha256 " + kDigest + "\n",
       MovieHeader{"", kDigest, "", 0}},
      {marker + "# data sha256 " + kDigest + "0\n# data sha256 unknown\n# data sha256 " + kDigest +
           "\n",
       MovieHeader{}},
      {marker + "# version " + std::string(33, '1') + "\n# version 1 2\n# version \x1b[2J\n",
       MovieHeader{}},
      {marker + "# rerecords 4294967296\n# rerecords 00000000001\n# rerecords -1\n# rerecords 12\n",
       MovieHeader{"", "", "", 12}},
      {marker + "# start save \n# start save " + std::string(256, 's') + "\n# start loaded\n" +
           "# start save the castle\n",
       MovieHeader{"", "", "the castle", 0}},
      {marker + "#version 1.4.0\n# rerecords 3\n\n# version 1.4.0\n", MovieHeader{"", "", "", 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 120));
    const std::optional<MovieHeader> read = read_movie_header(c.text);
    // Stops the test on a mismatch, so that c.expected holds a value whenever read does.
    ASSERT_EQ(read.has_value(), c.expected.has_value());
    if (read) {
      EXPECT_TRUE(same(*read, *c.expected));
    }
  }
}

}  // namespace
}  // namespace vpc
