// --video's faults: names and options refused before anything runs, a full disk partway, and a
// temporary name already taken by a link; none leaves a cut-off file under the name or writes
// through what was there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "decoded_video.h"
#include "support/child_process.h"
#include "support/platform_test_support.h"
#include "video/video_encoder.h"
#include "video_fixture.h"

namespace video_test {
namespace {

// Provokes failures in video recording and checks three things: the exit status or exception, the
// message, and which names are left in the folder. Most tests run the whole command line with the
// fixture program; one builds a VideoEncoder directly, to pass it formats that name missing
// library parts. Each case gets its own scratch folder, so its listing can be compared whole. The
// names are sorted because a directory is read in no fixed order.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct RefusedCase {
  const char* what;
  std::vector<std::string> args;  // "@" stands for the scratch folder
  const char* said;
};

TEST(VideoFaults, RefusedBeforeTheRunWithStatus2AndNothingWritten) {
  const RefusedCase cases[] = {
      {"an unknown ending",
       {"--video", "@/run.avi"},
       "run.avi: not a video name; it ends in .mp4, .webm, .gif or .mkv"},
      {"no ending", {"--video", "@/run"}, "not a video name"},
      {"a folder that does not exist",
       {"--video", "@/none/run.mp4"},
       "none/run.mp4: cannot write (No such file or directory)"},
      {"a scale with no video", {"--video-scale", "2"}, "--video-scale needs --video"},
      {"a scale too large",
       {"--video", "@/run.gif", "--video-scale", "9"},
       "--video-scale 9: not a whole number from 1 to 8"},
      {"a look with no video", {"--video-look", "crt"}, "--video-look needs --video"},
      {"a look that is none",
       {"--video", "@/run.mp4", "--video-look", "glow"},
       "--video-look glow: not a look; it is sharp, pixel-perfect or crt"},
      {"a look for a GIF",
       {"--video", "@/run.gif", "--video-look", "sharp"},
       "run.gif: a GIF keeps the game's own colours and takes no --video-look"},
      {"the WAV's file",
       {"--video", "@/run.mkv", "--wav", "@/run.mkv"},
       "--wav and --video name the same file"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    vpc::testing::ScratchFolder folder;
    std::vector<std::string> args = {"--headless"};
    for (std::string arg : c.args) {
      // Only the leading "@" is replaced, so "@/run.avi" becomes the folder's path followed by
      // "/run.avi". The loop takes each argument by value, which leaves the table as it was.
      if (arg[0] == '@') arg = folder.path().string() + arg.substr(1);
      args.push_back(arg);
    }
    testing::internal::CaptureStderr();
    const int status = vpc::testing::run_command_line(args, pictures_and_a_tone);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    // A substring is enough, since the full message may hold the scratch folder's path, which the
    // table cannot know.
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // One newline means the refusal is a single line, with no second complaint after it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(names_in(folder.path()).empty());
  }
}

TEST(VideoFaults, WhatTheLibrariesCannotWriteIsSaidAndNoFileIsMade) {
  const struct {
    vpc::VideoFormat format;
    const char* said;
  } cases[] = {
      {{".x", "no-such-muxer", "gif", vpc::PictureKind::kIndexed, nullptr, {}},
       "cannot write (the FFmpeg libraries have no no-such-muxer muxer)"},
      {{".x", "matroska", "no-such-encoder", vpc::PictureKind::kRgb, "flac", {}},
       "cannot write (the FFmpeg libraries have no no-such-encoder encoder)"},
      {{".x", "matroska", "libx264rgb", vpc::PictureKind::kRgb, "no-such-sound", {}},
       "cannot write (the FFmpeg libraries have no no-such-sound encoder)"},
      {{".x", "matroska", "libx264rgb", vpc::PictureKind::kRgb, "flac", {{"preset", "no-such"}}},
       "cannot write (the libx264rgb encoder refused: "},
  };
  // Each format has one wrong part: the muxer, the picture encoder, the sound encoder or an
  // encoder option. The last expected text stops at the colon, before the encoder's own reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    vpc::testing::ScratchFolder folder;
    try {
      // The constructor alone has to throw; no picture is ever handed over. Reaching the next line
      // is the failure, and an exception not derived from std::runtime_error is not caught here.
      vpc::VideoEncoder encoder(folder / "run.mkv", c.format, vpc::VideoPictures{});
      ADD_FAILURE() << "made";
    } catch (const std::runtime_error& fault) {
      EXPECT_NE(std::string(fault.what()).find(c.said), std::string::npos) << fault.what();
    }
    EXPECT_TRUE(names_in(folder.path()).empty());
  }
}

// Runs the fixture in a child whose files may grow to `file_bytes`; returns its status and
// what it said.
std::pair<int, std::string> run_with_file_limit(const std::vector<std::string>& args,
                                                rlim_t file_bytes) {
  return pk_test::run_forked_with_file_limit(
      file_bytes, [&] { return vpc::testing::run_command_line(args, pictures_and_a_tone); });
}

TEST(VideoFaults, AFullDiskEndsTheRunWithStatus5AndLeavesTheOldFileAsItWas) {
  for (const char* name : {"run.mp4", "run.webm", "run.gif", "run.mkv"}) {
    SCOPED_TRACE(name);
    vpc::testing::ScratchFolder folder;
    const auto video = folder / name;
    // Written by the test itself, outside the child's limit, so that the run has an existing file
    // it could spoil.
    vpc::testing::write_file(video, "an older file");
    const auto [status, said] =
        run_with_file_limit({"--headless", "--video", video.string()}, 4096);
    EXPECT_EQ(status, 5);
    // A write past the file size limit fails with EFBIG, whose text is "File too large"; this is
    // how a full disk is imitated without filling one. The comparison is exact, so nothing else
    // may be said.
    EXPECT_EQ(said, "palette-knight: " + video.string() + ": cannot write (File too large)\n");
    EXPECT_EQ(vpc::testing::read_file(video), "an older file");
    // The video's name standing alone shows that no temporary file was left beside it.
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{name});
  }
}

TEST(VideoFaults, AGifOfARunThatShowedNoPictureIsNotMade) {
  vpc::testing::ScratchFolder folder;
  const auto video = folder / "run.gif";
  testing::internal::CaptureStderr();
  // Ending at 0 leaves no time for a first picture. The options themselves are valid, so the
  // status is 5, as for a failed write, and not the 2 of a refused command line.
  EXPECT_EQ(vpc::testing::run_command_line(
                {"--headless", "--video", video.string(), "--until", "0"}, pictures_and_a_tone),
            5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "palette-knight: " + video.string() +
                ": cannot write (no picture: the run ended before its first)\n");
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(VideoFaults, ATemporaryNameTakenByALinkIsPassedOverNotWrittenThrough) {
  vpc::testing::ScratchFolder folder;
  const auto video = folder / "run.mp4";
  const auto victim = folder / "victim";
  vpc::testing::write_file(victim, "kept");
  // Opening this name for writing would follow the link and overwrite the victim's "kept".
  std::filesystem::create_symlink(victim, folder / "run.mp4.part");
  EXPECT_EQ(vpc::testing::run_command_line({"--headless", "--video", video.string()},
                                           pictures_and_a_tone),
            0);
  EXPECT_EQ(vpc::testing::read_file(victim), "kept");
  // The link's name is still there and no further temporary name is, so the run used another one
  // and cleared it away.
  EXPECT_EQ(names_in(folder.path()),
            (std::vector<std::string>{"run.mp4", "run.mp4.part", "victim"}));
  // Decoding the result shows that the run made a readable video in spite of the taken name;
  // pixels are not needed for that, hence false.
  EXPECT_GT(decode_video(video, false).pictures.size(), 10u);
}

}  // namespace
}  // namespace video_test
