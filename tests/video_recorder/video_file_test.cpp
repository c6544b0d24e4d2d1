// --video read back: the lossless file's pictures are the capture's and its sound the WAV's,
// the GIF's frames are the capture's with delays that add up to the run, and the lossy files
// have the run's length, its pictures, a 4:3 display and the tone where the program played it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "decoded_video.h"
#include "machine/screen.h"
#include "sound/speaker_renderer.h"
#include "support/platform_test_support.h"
#include "video_fixture.h"

namespace video_test {
namespace {

// One run of the fixture with --video, --capture and --wav at once.
struct RecordedRun {
  explicit RecordedRun(const std::string& video_name, int scale = 1, const char* look = nullptr)
      : video(folder / video_name) {
    std::vector<std::string> args = {"--headless",
                                     "--video",
                                     video.string(),
                                     "--capture",
                                     (folder / "capture").string(),
                                     "--wav",
                                     (folder / "run.wav").string()};
    if (scale != 1) {
      args.push_back("--video-scale");
      args.push_back(std::to_string(scale));
    }
    if (look != nullptr) {
      args.push_back("--video-look");
      args.push_back(look);
    }
    status = vpc::testing::run_command_line(args, pictures_and_a_tone);
    captures = read_capture(folder / "capture");
    wav = read_wav_samples(folder / "run.wav");
    end_seconds = static_cast<double>(wav.size()) / vpc::kSampleRate;
  }

  vpc::testing::ScratchFolder folder;
  std::filesystem::path video;
  int status = -1;
  std::vector<CapturedPicture> captures;
  std::vector<int16_t> wav;
  double end_seconds = 0;
};

// The picture at scale 1 taken from a scaled one: every scale-th pixel of every scale-th row.
std::vector<uint8_t> unscaled(const std::vector<uint8_t>& rgb, int scale) {
  std::vector<uint8_t> out;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t at = (static_cast<size_t>(y * scale) * kScreenWidth * scale + x * scale) * 3;
      out.insert(out.end(), rgb.begin() + static_cast<long>(at),
                 rgb.begin() + static_cast<long>(at) + 3);
    }
  }
  return out;
}

// Whether every scale x scale block of the picture is one colour.
bool blocks_are_whole(const std::vector<uint8_t>& rgb, int scale) {
  const int width = kScreenWidth * scale;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = (static_cast<size_t>(y) * width + x) * 3;
      const size_t corner = (static_cast<size_t>(y - y % scale) * width + (x - x % scale)) * 3;
      for (int c = 0; c < 3; ++c) {
        if (rgb[at + c] != rgb[corner + c]) return false;
      }
    }
  }
  return true;
}

// Whether the picture is shown at the capture's refresh: the capture names it by the whole ms
// it falls in, a container may round it to the nearest ms.
testing::AssertionResult shown_at_refresh(const DecodedPicture& picture,
                                          const CapturedPicture& capture) {
  const double ms = picture.seconds * 1000;
  if (ms >= static_cast<double>(capture.ms) - 0.5 - 1e-6 &&
      ms <= static_cast<double>(capture.ms) + 1.5 + 1e-6)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "shown at " << ms << " ms, captured at " << capture.ms;
}

// The root mean square of the sound from `from` to `to` seconds.
double loudness(const DecodedVideo& video, double from, double to) {
  const auto first = static_cast<size_t>(from * video.sample_rate);
  const auto last = std::min(video.samples.size(), static_cast<size_t>(to * video.sample_rate));
  double sum = 0;
  for (size_t i = first; i < last; ++i) sum += double{video.samples[i]} * video.samples[i];
  return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

TEST(LosslessVideo, PicturesAreTheCapturesAtTheirRefreshesAndSoundIsTheWavSampleForSample) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    const RecordedRun run("run.mkv", scale);
    ASSERT_EQ(run.status, 0);
    const DecodedVideo video = decode_video(run.video, true);
    EXPECT_EQ(video.video_codec, "zmbv");
    EXPECT_EQ(video.width, kScreenWidth * scale);
    EXPECT_EQ(video.height, kScreenHeight * scale);
    EXPECT_DOUBLE_EQ(video.sample_aspect, 5.0 / 6.0);
    ASSERT_GT(run.captures.size(), 10u);
    ASSERT_EQ(video.pictures.size(), run.captures.size());
    for (size_t i = 0; i < video.pictures.size(); ++i) {
      SCOPED_TRACE("picture " + std::to_string(i));
      EXPECT_TRUE(shown_at_refresh(video.pictures[i], run.captures[i]));
      ASSERT_TRUE(blocks_are_whole(video.pictures[i].rgb, scale));
      EXPECT_TRUE(unscaled(video.pictures[i].rgb, scale) == run.captures[i].rgb);
    }
    // The last picture is held to the run's end.
    EXPECT_NEAR(video.duration_seconds, run.end_seconds, 0.0015);
    EXPECT_EQ(video.audio_codec, "flac");
    EXPECT_EQ(video.sample_rate, vpc::kSampleRate);
    EXPECT_TRUE(video.samples_16bit == run.wav)
        << video.samples_16bit.size() << " samples against the WAV's " << run.wav.size();
  }
}

// A pixel of an 8-bit RGB picture `width` pixels across.
std::array<uint8_t, 3> pixel_at(const std::vector<uint8_t>& rgb, int width, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

// Each look's defining property in a decoded picture against its capture (320x200 RGB).
using LookCheck = std::function<testing::AssertionResult(const std::vector<uint8_t>& video,
                                                         const std::vector<uint8_t>& capture)>;

struct LookCase {
  const char* look;
  int scale;
  int width, height;
  LookCheck check;
};

// Pixel-perfect at 5: every pixel a 5x6 block of its colour, 1600x1200 with square pixels.
testing::AssertionResult whole_blocks(const std::vector<uint8_t>& video,
                                      const std::vector<uint8_t>& capture) {
  for (int y = 0; y < 1200; ++y) {
    for (int x = 0; x < 1600; ++x) {
      if (pixel_at(video, 1600, x, y) != pixel_at(capture, kScreenWidth, x / 5, y / 6))
        return testing::AssertionFailure() << "pixel " << x << "," << y;
    }
  }
  return testing::AssertionSuccess();
}

// CRT at 3: each picture row three rows high, the third its first darkened to half, and the
// picture's first column where the smooth step across leaves it whole.
testing::AssertionResult scanlines(const std::vector<uint8_t>& video,
                                   const std::vector<uint8_t>& capture) {
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int x = 0; x < 800; ++x) {
      const auto lit = pixel_at(video, 800, x, 3 * row);
      const auto dark = pixel_at(video, 800, x, 3 * row + 2);
      if (pixel_at(video, 800, x, 3 * row + 1) != lit)
        return testing::AssertionFailure() << "row " << 3 * row + 1 << " at " << x;
      for (int c = 0; c < 3; ++c) {
        if (dark[c] != lit[c] / 2)
          return testing::AssertionFailure() << "scanline " << 3 * row + 2 << " at " << x;
      }
    }
    if (pixel_at(video, 800, 0, 3 * row) != pixel_at(capture, kScreenWidth, 0, row))
      return testing::AssertionFailure() << "the first column of row " << row;
  }
  return testing::AssertionSuccess();
}

// Sharp at 2: 640x480, the columns doubled whole, each row between the two picture rows it
// falls between (a smooth step down), the first row the picture's.
testing::AssertionResult smooth_rows(const std::vector<uint8_t>& video,
                                     const std::vector<uint8_t>& capture) {
  bool blended = false;
  for (int y = 0; y < 480; ++y) {
    const int above = std::min(kScreenHeight - 1, y * kScreenHeight / 480);
    const int below = std::min(kScreenHeight - 1, above + 1);
    for (int x = 0; x < 640; ++x) {
      const auto got = pixel_at(video, 640, x, y);
      const auto a = pixel_at(capture, kScreenWidth, x / 2, above);
      const auto b = pixel_at(capture, kScreenWidth, x / 2, below);
      if (y == 0 && got != a) return testing::AssertionFailure() << "the first row at " << x;
      for (int c = 0; c < 3; ++c) {
        if (got[c] < std::min(a[c], b[c]) || got[c] > std::max(a[c], b[c]))
          return testing::AssertionFailure() << "pixel " << x << "," << y;
      }
      blended = blended || (got != a && got != b);
    }
  }
  if (!blended) return testing::AssertionFailure() << "no row blended";
  return testing::AssertionSuccess();
}

TEST(LookedVideo, TheLosslessFileShowsEachLookAt43) {
  const LookCase cases[] = {
      {"pixel-perfect", 5, 1600, 1200, whole_blocks},
      {"crt", 3, 800, 600, scanlines},
      {"sharp", 2, 640, 480, smooth_rows},
  };
  for (const LookCase& c : cases) {
    SCOPED_TRACE(c.look);
    const RecordedRun run("run.mkv", c.scale, c.look);
    ASSERT_EQ(run.status, 0);
    const DecodedVideo video = decode_video(run.video, true);
    EXPECT_EQ(video.width, c.width);
    EXPECT_EQ(video.height, c.height);
    EXPECT_DOUBLE_EQ(video.display_aspect, 4.0 / 3.0);
    ASSERT_EQ(video.pictures.size(), run.captures.size());
    for (size_t i = 0; i < video.pictures.size(); i += 4) {
      SCOPED_TRACE("picture " + std::to_string(i));
      EXPECT_TRUE(c.check(video.pictures[i].rgb, run.captures[i].rgb));
    }
  }
}

// Players show a GIF delay under two centiseconds as ten, so pictures less than that apart
// share a frame: it starts with the first of them and shows the last.
TEST(GifVideo, FramesAreTheCapturesAtLeastTwoCentisecondsEachAndTheirDelaysAddUpToTheRun) {
  const RecordedRun run("run.gif");
  ASSERT_EQ(run.status, 0);
  const DecodedVideo video = decode_video(run.video, true);
  EXPECT_EQ(video.video_codec, "gif");
  EXPECT_EQ(video.audio_codec, "");
  // The fixture draws pictures a refresh apart (1.4 centiseconds): some of them share frames.
  ASSERT_LT(video.pictures.size(), run.captures.size());
  const auto seconds = [&run](size_t capture) {
    return static_cast<double>(run.captures[capture].ms - run.captures[0].ms) / 1000;
  };
  size_t first = 0;  // the first capture of the frame's group
  double shown = 0;
  for (size_t i = 0; i < video.pictures.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_LT(first, run.captures.size());
    const DecodedPicture& frame = video.pictures[i];
    EXPECT_GE(frame.duration_seconds, 0.02 - 1e-9);
    // Its start is its first capture's refresh rounded to a centisecond.
    EXPECT_NEAR(frame.seconds, seconds(first), 0.0061);
    const double next_frame = i + 1 < video.pictures.size() ? video.pictures[i + 1].seconds : 1e9;
    size_t last = first;
    while (last + 1 < run.captures.size() && seconds(last + 1) < next_frame - 0.0061) ++last;
    EXPECT_LT(seconds(last) - seconds(first), 0.03) << "captures " << first << " to " << last;
    EXPECT_TRUE(frame.rgb == run.captures[last].rgb) << "capture " << last;
    shown += frame.duration_seconds;
    first = last + 1;
  }
  EXPECT_EQ(first, run.captures.size());
  EXPECT_NEAR(shown, run.end_seconds - static_cast<double>(run.captures[0].ms) / 1000, 0.01);
}

struct LossyCase {
  const char* name;
  int scale;
  const char* video_codec;
  const char* audio_codec;
  double display_aspect_tolerance;  // WebM keeps a display size in whole pixels
};

class LossyVideo : public testing::TestWithParam<LossyCase> {};

TEST_P(LossyVideo, HasTheRunsLengthPicturesDisplayAndTone) {
  const LossyCase& c = GetParam();
  const RecordedRun run(c.name, c.scale);
  ASSERT_EQ(run.status, 0);
  const DecodedVideo video = decode_video(run.video, false);
  EXPECT_EQ(video.video_codec, c.video_codec);
  EXPECT_EQ(video.width, kScreenWidth * c.scale);
  EXPECT_EQ(video.height, kScreenHeight * c.scale);
  EXPECT_NEAR(video.display_aspect, 4.0 / 3.0, c.display_aspect_tolerance);
  EXPECT_NEAR(video.duration_seconds, run.end_seconds, 0.025);
  ASSERT_EQ(video.pictures.size(), run.captures.size());
  for (size_t i = 0; i < video.pictures.size(); ++i)
    EXPECT_TRUE(shown_at_refresh(video.pictures[i], run.captures[i])) << "picture " << i;
  EXPECT_EQ(video.audio_codec, c.audio_codec);
  EXPECT_EQ(video.sample_rate, vpc::kSampleRate);
  EXPECT_NEAR(static_cast<double>(video.samples.size()) / vpc::kSampleRate, run.end_seconds, 0.025);
  // Loud while the tone plays (a full-scale square wave), quiet before and after it.
  EXPECT_GT(loudness(video, kToneStartSeconds + 0.03, kToneEndSeconds - 0.03), 0.1);
  EXPECT_LT(loudness(video, 0.0, kToneStartSeconds - 0.03), 0.01);
  EXPECT_LT(loudness(video, kToneEndSeconds + 0.05, run.end_seconds - 0.05), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, LossyVideo,
                         testing::Values(LossyCase{"run.mp4", 1, "h264", "aac", 1e-9},
                                         LossyCase{"run.webm", 1, "vp9", "opus", 0.005},
                                         LossyCase{"big.mp4", 3, "h264", "aac", 1e-9}),
                         [](const testing::TestParamInfo<LossyCase>& info) {
                           std::string name = info.param.name;
                           return name.replace(name.find('.'), 1, "_");
                         });

}  // namespace
}  // namespace video_test
