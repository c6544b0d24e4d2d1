// F12's screenshots at their edges: a full disk leaves no empty or cut-off picture under a
// claimed name and says so once; a file planted under a temporary name is never written through.
#include "window_screenshot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "support/child_process.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

namespace fs = std::filesystem;

struct Picture {
  std::array<uint8_t, kVideoMemoryBytes> pixels{};
  std::array<uint8_t, kDacBytes> dac{};
  Display display() const { return Display{kModeGraphics, pixels, dac}; }
};

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Saves one screenshot in a child process whose files may hold that many bytes; what it said
// on standard error (through a pipe, which the limit does not bind).
std::string save_with_file_limit(const fs::path& folder, std::optional<PixelSize> window_copy,
                                 rlim_t file_bytes) {
  const auto [status, said] = pk_test::run_forked_with_file_limit(file_bytes, [&] {
    Picture picture;
    picture.pixels[100] = 7;
    save_screenshot(picture.display(), folder, window_copy);
    return 0;
  });
  EXPECT_EQ(status, 0);
  return said;
}

TEST(WindowScreenshot, AFullDiskLeavesNoClaimedNameAndSaysSoOnce) {
  struct Case {
    const char* name;
    std::optional<PixelSize> window_copy;
    rlim_t file_bytes;
    std::vector<std::string> kept;
    std::string said;  // every line, @ for the folder
  };
  const Case cases[] = {
      {"picture",
       std::nullopt,
       100,
       {},
       "palette-knight: @/palette-knight-0000.png: cannot write (File too large)\n"},
      {"picture and copy",
       PixelSize{640, 400},
       100,
       {},
       "palette-knight: @/palette-knight-0000.png: cannot write (File too large)\n"},
      // The small picture fits, its copy at the window's size does not.
      {"copy",
       PixelSize{1920, 1200},
       4000,
       {"palette-knight-0000.png"},
       "palette-knight: @/palette-knight-0000-window.png: cannot write (File too large)\n"
       "palette-knight: wrote @/palette-knight-0000.png\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    const fs::path shots = folder / "shots";
    const std::string said = save_with_file_limit(shots, c.window_copy, c.file_bytes);
    EXPECT_EQ(names_in(shots), c.kept);
    std::string expected = c.said;
    for (size_t at; (at = expected.find('@')) != std::string::npos;)
      expected.replace(at, 1, shots.string());
    EXPECT_EQ(said, expected);
  }
}

TEST(WindowScreenshot, NeverWritesThroughALinkPlantedUnderItsTemporaryName) {
  testing::ScratchFolder folder;
  const fs::path shots = folder / "shots";
  fs::create_directory(shots);
  testing::write_file(folder / "victim.txt", "keep me");
  fs::create_symlink(folder / "victim.txt", shots / "palette-knight-0000.png.part");
  ::testing::internal::CaptureStderr();
  save_screenshot(Picture().display(), shots, std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "palette-knight: wrote " + (shots / "palette-knight-0000.png").string() + "\n");
  EXPECT_EQ(testing::read_file(folder / "victim.txt"), "keep me");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shots / "palette-knight-0000.png")));
  EXPECT_GT(fs::file_size(shots / "palette-knight-0000.png"), 0u);
}

}  // namespace
}  // namespace vpc
