// --video in the window, under Xvfb: written while the demo plays in real time, its pictures
// are the capture's and its sound the WAV's of the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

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

// The clip key while the demo plays in the window: a lossless clip of the last 2 s, rendered by
// a process of its own, whose pictures are a run of the window's own capture and whose length is
// the clip's.
TEST(WindowVideo, AClipHoldsTheLastSecondsPlayed) {
  vpc::testing::ScratchFolder folder;
  const std::filesystem::path config = pk_test::test_env("XDG_CONFIG_HOME");
  std::filesystem::create_directories(config / "palette-knight");
  vpc::testing::write_file(
      config / "palette-knight" / "settings.ini",
      "[states]\nclip_seconds = 2\nclip_format = mkv\n[screenshots]\nfolder = " +
          (folder / "shots").string() + "\n");
  const std::string game =
      pk_test::test_env("PK_BINARY") + " --data " + pk_test::test_env("PK_DATA_DIR") +
      " --renderer software --scale 1 --until 6000 --keys " + pk_test::test_env("PK_SOURCE_DIR") +
      "/demos/demo.keys --capture " + (folder / "capture").string();
  // The game, then F8 from xdotool once it has played a while, then the clip's end awaited.
  const std::string script = game +
                             " & sleep 4; xdotool search --sync --onlyvisible --name "
                             "'Palette Knight' windowfocus --sync key F8; wait $!";
  pk_test::Child child({"/usr/bin/xvfb-run", "-a", "/bin/sh", "-c", script}, folder / "output.txt");
  const pk_test::ChildEnd end = child.wait_for(60s);
  ASSERT_EQ(end.status, 3) << vpc::testing::read_file(folder / "output.txt");
  const std::filesystem::path clip = folder / "shots" / "palette-knight-clip-0001.mkv";
  // The clip's own process may still be writing when the game has ended.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline &&
         (std::filesystem::exists(clip.string() + ".part") || !std::filesystem::exists(clip) ||
          std::filesystem::file_size(clip) == 0))
    std::this_thread::sleep_for(50ms);
  const DecodedVideo decoded = decode_video(clip, true);
  EXPECT_NEAR(decoded.duration_seconds, 2.0, 0.002);
  ASSERT_GT(decoded.pictures.size(), 10u);
  const std::vector<CapturedPicture> captures = read_capture(folder / "capture");
  // The clip's pictures from its second on are a run of the capture's, picture for picture.
  size_t first = 0;
  while (first < captures.size() && captures[first].rgb != decoded.pictures[1].rgb) ++first;
  ASSERT_LT(first + decoded.pictures.size() - 1, captures.size() + 1);
  for (size_t i = 1; i < decoded.pictures.size(); ++i)
    EXPECT_TRUE(decoded.pictures[i].rgb == captures[first + i - 1].rgb) << "picture " << i;
}

}  // namespace
}  // namespace video_test
