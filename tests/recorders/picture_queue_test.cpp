// The capture's worker threads: every picture handed over is written, and a failure is told
// for the earliest picture that failed, however the workers happened to run.
#include <gtest/gtest.h>

#include <string>

#include "picture_queue.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

std::unique_ptr<CapturedPicture> picture_at(const std::filesystem::path& path) {
  auto picture = std::make_unique<CapturedPicture>();
  picture->path = path;
  picture->pixels.fill(7);
  picture->dac.fill(63);
  return picture;
}

TEST(PictureQueue, WritesEveryPictureWithOrWithoutWorkers) {
  for (unsigned workers : {0u, 1u, 4u}) {
    SCOPED_TRACE(workers);
    testing::ScratchFolder folder;
    PictureQueue queue(workers);
    for (int i = 0; i < 100; ++i) queue.submit(picture_at(folder / (std::to_string(i) + ".png")));
    queue.finish();
    for (int i = 0; i < 100; ++i)
      EXPECT_GT(std::filesystem::file_size(folder / (std::to_string(i) + ".png")), 0u) << i;
  }
}

TEST(PictureQueue, TellsTheEarliestFailureAfterTheOthersHaveEnded) {
  testing::ScratchFolder folder;
  const std::filesystem::path missing = folder / "gone";
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    PictureQueue queue(4);
    std::string told;
    try {
      // Pictures 3 and later cannot be written; 0 to 2 can.
      for (int i = 0; i < 40; ++i)
        queue.submit(picture_at((i < 3 ? folder.path() : missing) / (std::to_string(i) + ".png")));
      queue.finish();
    } catch (const std::runtime_error& error) {
      told = error.what();
    }
    EXPECT_EQ(told.rfind((missing / "3.png").string() + ": cannot write", 0), 0u) << told;
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(std::filesystem::exists(folder / (std::to_string(i) + ".png")));
  }
}

}  // namespace
}  // namespace vpc
