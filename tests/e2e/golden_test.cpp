// The golden run: demos/demo.keys played headless with --capture must give exactly the trace
// and the pictures checked in under tests/golden/, each picture as one line of its file name
// and the SHA-256 of its 64000 palette indices followed by its 768 palette bytes. The digest
// is of the picture, not of the PNG file, so a different compression changes nothing.
// After a deliberate change `make bless` runs this test with PK_BLESS=1, which writes the new
// files in place of comparing.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string sha256_hex(const std::vector<uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < size; i++) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

// One line a captured picture: "NNNNNN-TTTTTTTT.png <sha256>".
std::string picture_digests(const GameRun& run) {
  std::string lines;
  for (const fs::path& file : run.picture_files()) {
    Picture picture = run.picture(file);
    std::vector<uint8_t> bytes = picture.pixels;
    bytes.insert(bytes.end(), picture.palette.begin(), picture.palette.end());
    lines += file.filename().string() + " " + sha256_hex(bytes) + "\n";
  }
  return lines;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Empty when both are the same; else the first line that differs, with its number.
std::string first_difference(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> want = lines_of(expected);
  const std::vector<std::string> got = lines_of(actual);
  for (size_t i = 0; i < std::max(want.size(), got.size()); i++) {
    const std::string a = i < want.size() ? want[i] : "(no line)";
    const std::string b = i < got.size() ? got[i] : "(no line)";
    if (a != b)
      return "line " + std::to_string(i + 1) + " of " + std::to_string(want.size()) +
             "\n  checked in: " + a + "\n  this run:   " + b;
  }
  return "";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot read (run `make bless` once)");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error(path.string() + ": cannot write");
}

TEST(Golden, DemoGivesTheCheckedInTraceAndPictures) {
  const char* source = std::getenv("PK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const fs::path golden = fs::path(source) / "tests" / "golden";
  RunFolder folder("golden");
  RunOptions options;
  options.capture = true;
  const GameRun run =
      run_game(folder, read_file(fs::path(source) / "demos" / "demo.keys"), options);
  ASSERT_EQ(run.status, 0) << run.errors;
  const std::string pictures = picture_digests(run);
  ASSERT_FALSE(pictures.empty()) << "the demo captured no picture";

  const char* bless = std::getenv("PK_BLESS");
  if (bless != nullptr && std::string(bless) == "1") {
    write_file(golden / "demo.trace.jsonl", run.trace_text);
    write_file(golden / "demo.pictures", pictures);
    std::printf("blessed %s: %zu trace lines, %zu pictures\n", golden.c_str(),
                lines_of(run.trace_text).size(), lines_of(pictures).size());
  }
  const std::string trace =
      first_difference(read_file(golden / "demo.trace.jsonl"), run.trace_text);
  EXPECT_TRUE(trace.empty()) << "the trace differs from tests/golden/demo.trace.jsonl at " << trace
                             << "\n(after a deliberate change: make bless)";
  const std::string picture = first_difference(read_file(golden / "demo.pictures"), pictures);
  EXPECT_TRUE(picture.empty()) << "a picture differs from tests/golden/demo.pictures at " << picture
                               << "\n(after a deliberate change: make bless)";
}

}  // namespace
}  // namespace e2e
