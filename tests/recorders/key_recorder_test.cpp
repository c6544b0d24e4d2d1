// --record: the header first, then keys the scripts name come out as down/up lines, anything
// else as bytes, and the file reads back as the very header and the very bytes at the very
// stamps that were queued.
#include <gtest/gtest.h>

#include <sstream>

#include "recorders/key_recorder.h"
#include "recorders/key_script.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

constexpr Ticks kThird = kTicksPerMs / 3;  // 0.33333 ms, not a whole number of ms

TEST(KeyRecorder, WritesNamedKeysAsEventsOtherBytesAsHexAndReplaysExactly) {
  struct Case {
    std::vector<ScriptedByte> queued;
    const char* lines;  // after the header
  };
  const MovieHeader header{"1.4.0", std::string(64, 'a'), "", 3};
  const Case cases[] = {
      {{{100 * kTicksPerMs, 0x39}, {200 * kTicksPerMs, 0xB9}}, "100 down space\n200 up space\n"},
      {{{kThird, 0xE0}, {kThird, 0x4D}, {kThird, 0xE0}, {kThird, 0xCD}},
       "0.33333 down right\n0.33333 up right\n"},
      {{{10 * kTicksPerMs, 0x4B}, {10 * kTicksPerMs, 0xCB}}, "10 down kpleft\n10 up kpleft\n"},
      // Left Ctrl and right Ctrl have no script name; F11's code is no key of the table.
      {{{5 * kTicksPerMs, 0x1D}, {5 * kTicksPerMs, 0xE0}, {5 * kTicksPerMs, 0x9D}},
       "5 1d\n5 e0 9d\n"},
      {{{5 * kTicksPerMs, 0x57}, {6 * kTicksPerMs, 0xE0}, {6 * kTicksPerMs, 0xE0}},
       "5 57\n6 e0 e0\n"},
      // An E0 whose key byte comes at another time, or never, stays a byte of its own.
      {{{1 * kTicksPerMs, 0xE0}, {2 * kTicksPerMs, 0x4D}, {3 * kTicksPerMs, 0xE0}},
       "1 e0\n2 down kpright\n3 e0\n"},
  };
  for (const Case& c : cases) {
    testing::ScratchFolder folder;
    const std::filesystem::path path = folder / "keys.txt";
    std::ostringstream stream;
    {
      const std::unique_ptr<MachineObserver> to_file = make_key_recorder(path, header);
      const std::unique_ptr<MachineObserver> to_stream = make_key_recorder(stream, header);
      for (MachineObserver* recorder : {to_file.get(), to_stream.get()}) {
        for (const ScriptedByte& queued : c.queued) {
          recorder->on_key_queued(queued.stamp, queued.byte);
        }
        recorder->on_end(4 * kTicksPerMs);
      }
    }
    const std::string text = testing::read_file(path);
    EXPECT_EQ(stream.str(), text);
    ASSERT_EQ(text.substr(0, 2), "# ");
    const std::string after_first_line = text.substr(text.find('\n') + 1);
    EXPECT_EQ(after_first_line, movie_header_text(header).lines + c.lines);
    EXPECT_EQ(parse_key_script(text, "keys.txt"), c.queued) << c.lines;
    const std::optional<MovieHeader> read = read_movie_header(text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(movie_header_text(*read).lines, movie_header_text(header).lines);
  }
}

}  // namespace
}  // namespace vpc
