// --video in the window, under Xvfb: written while the demo plays in real time, its pictures
// are the capture's and its sound the WAV's of the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "decoded_video.h"
#include "support/child_process.h"
#include "support/platform_test_support.h"
#include "video_fixture.h"

namespace video_test {
namespace {

using namespace std::chrono_literals;

TEST(WindowVideo, WrittenWhilePlayingIsTheRunsCaptureAndWav) {
  vpc::testing::ScratchFolder folder;
  // The software renderer: no OpenGL driver loaded, whose leaks the sanitizers cannot tell
  // apart once SDL has unloaded it.
  const auto video = folder / "run.mkv";
  pk_test::Child child({"/usr/bin/xvfb-run", "-a", pk_test::test_env("PK_BINARY"), "--data",
                        pk_test::test_env("PK_DATA_DIR"), "--renderer", "software", "--keys",
                        pk_test::test_env("PK_SOURCE_DIR") + "/demos/demo.keys", "--until", "2500",
                        "--video", video.string(), "--capture", (folder / "capture").string(),
                        "--wav", (folder / "run.wav").string()},
                       folder / "output.txt");
  const pk_test::ChildEnd end = child.wait_for(60s);
  ASSERT_EQ(end.status, 3) << vpc::testing::read_file(folder / "output.txt");
  const std::vector<CapturedPicture> captures = read_capture(folder / "capture");
  const DecodedVideo decoded = decode_video(video, true);
  ASSERT_GT(captures.size(), 20u);
  ASSERT_EQ(decoded.pictures.size(), captures.size());
  for (size_t i = 0; i < captures.size(); ++i)
    EXPECT_TRUE(decoded.pictures[i].rgb == captures[i].rgb) << "picture " << i;
  EXPECT_TRUE(decoded.samples_16bit == read_wav_samples(folder / "run.wav"));
}

}  // namespace
}  // namespace video_test
