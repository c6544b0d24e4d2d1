// The title through the real binary: the logo until the key at 500 ms, then one picture per
// fade pass, each a step darker, and the first stage's set-up right after the last pass.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_composer.h"
#include "game_run.h"
#include "key_plan.h"
#include "video/palette.h"

namespace e2e {
namespace {

constexpr double kUploadMs = 1000.0 / 70;

class Title : public testing::Test {
 protected:
  void SetUp() override {
    logo_pixels = composer.title();
    logo_palette.assign(palette, palette + kPaletteBytes);
    brightest = *std::max_element(logo_palette.begin(), logo_palette.end());
    fade_end = 500 + (brightest + 1) * kUploadMs;
  }

  FrameComposer composer;
  std::vector<uint8_t> logo_pixels;
  std::vector<uint8_t> logo_palette;  // 6-bit values
  int brightest = 0;
  double fade_end = 0;
};

TEST_F(Title, LogoThenOnePicturePerFadePass) {
  RunFolder folder("title");
  KeyPlan plan(folder);
  const GameRun run = plan.probe(fade_end - 1, true);
  ASSERT_EQ(run.status, 3) << run.errors;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.front().ev, "mode");
  EXPECT_EQ(run.trace.front().number("mode"), 0x13);
  ASSERT_EQ(run.events("key").size(), 1u);
  EXPECT_DOUBLE_EQ(run.events("key")[0].t, 500);
  EXPECT_EQ(run.events("palette").size(), static_cast<size_t>(brightest + 2))
      << "the logo's upload and one per pass, the last pass included";

  // Picture 0 is the cleared screen of the mode set, before the logo is decoded.
  std::vector<Picture> shown;
  int logos = 0;
  for (const auto& file : run.picture_files()) {
    Picture p = run.picture(file);
    if (p.time_ms > 0 && p.time_ms <= 500) {
      logos++;
      EXPECT_EQ(differences(p.pixels, logo_pixels), "");
    }
    if (p.time_ms > 500) shown.push_back(std::move(p));
  }
  EXPECT_EQ(logos, 1) << "the logo appears whole at once and stays until the key";
  ASSERT_EQ(shown.size(), static_cast<size_t>(brightest))
      << "the last pass uploads the same black as the one before";
  for (size_t pass = 1; pass <= shown.size(); pass++) {
    const Picture& p = shown[pass - 1];
    EXPECT_NEAR(p.time_ms, 500 + pass * kUploadMs, 1);
    EXPECT_EQ(differences(p.pixels, logo_pixels), "") << "the fade changes only colours";
    // A refresh on the boundary of two passes already sees the next pass's first write.
    for (int i = 1; i < kPaletteBytes; i++) {
      const int v = std::max(logo_palette[i] - static_cast<int>(pass), 0);
      ASSERT_EQ(p.palette[i], (v << 2) | (v >> 4)) << "pass " << pass << " byte " << i;
    }
  }
}

TEST_F(Title, FirstStageStartsWhenTheFadeEnds) {
  RunFolder folder("title-end");
  KeyPlan plan(folder);
  const GameRun run = plan.probe(fade_end + 100);
  ASSERT_EQ(run.status, 3) << run.errors;
  const auto vectors = run.events("vector");
  ASSERT_FALSE(vectors.empty());
  EXPECT_EQ(vectors[0].fields.at("handler"), "game");
  EXPECT_NEAR(vectors[0].t, fade_end, 0.01);
  ASSERT_FALSE(run.frames.empty());
  EXPECT_NEAR(run.frames[0].present.value(), fade_end + 2 * kUploadMs, 0.01)
      << "the stage picture is loaded twice, each with its palette";
}

}  // namespace
}  // namespace e2e
