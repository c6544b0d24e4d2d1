// The recorders' output file going back: bytes written over and the end cut back, whether they
// are still in the buffer or already in the file, and neither done on a pipe.
#include "output_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/platform_test_support.h"

namespace vpc {
namespace {

std::span<const uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(OutputFile, RewritesAndCutsBackInTheBufferAndInTheFile) {
  // Records of 100 bytes: 'a' to 'z'; the buffer of 4 KiB has flushed some of them by the end.
  struct Case {
    int records;        // written first
    uint64_t cut;       // then cut back to here
    uint64_t rewrite;   // then "XY" written over from here
    const char* after;  // and this record written last
  };
  const Case cases[] = {
      {3, 200, 10, "!"},        // all in the buffer
      {60, 300, 150, "!"},      // cut into the file's bytes, rewrite inside the file
      {60, 5900, 3999, "!"},    // cut into the buffer, rewrite across the buffer's start
      {60, 6000, 5950, "end"},  // nothing to cut, rewrite in the buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    testing::ScratchFolder folder;
    std::string expected;
    {
      OutputFile file(folder / "out.txt");
      for (int i = 0; i < c.records; ++i) {
        const std::string record(100, static_cast<char>('a' + i % 26));
        file.write(record);
        expected += record;
      }
      ASSERT_EQ(file.bytes_written(), expected.size());
      EXPECT_TRUE(file.cut_back(c.cut));
      expected.resize(std::min<size_t>(expected.size(), c.cut));
      EXPECT_EQ(file.bytes_written(), expected.size());
      file.rewrite_at(c.rewrite, bytes_of("XY"));
      expected.replace(c.rewrite, 2, "XY");
      file.write(std::string(c.after));
      expected += c.after;
      file.close();
    }
    EXPECT_EQ(testing::read_file(folder / "out.txt"), expected);
  }
}

TEST(OutputFile, APipeIsNeitherCutNorWrittenOver) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    OutputFile file("/dev/fd/" + std::to_string(ends[1]));
    ::close(ends[1]);
    EXPECT_FALSE(file.seekable());
    file.write(std::string("abcdef"));
    EXPECT_FALSE(file.cut_back(2));
    file.rewrite_at(0, bytes_of("XY"));
    file.close();
  }
  char read_back[16] = {};
  EXPECT_EQ(::read(ends[0], read_back, sizeof read_back), 6);
  EXPECT_EQ(std::string(read_back), "abcdef");
  ::close(ends[0]);
}

}  // namespace
}  // namespace vpc
