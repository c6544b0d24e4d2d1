// The core against the headless program: from power-on, every run's picture is the picture the
// headless capture shows at the refresh the run ends on, and the sound is what --wav writes,
// sample for sample, for the title and for stages played with the pad, the keyboard and the
// stick. Also what the core tells a front-end about itself, and the same play twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core_runs.h"
#include "window/xvfb_session.h"

namespace pk_test {
namespace {

class AgainstHeadless : public testing::TestWithParam<const char*> {};

TEST_P(AgainstHeadless, EveryPictureAndSampleIsTheHeadlessRunsOwn) {
  const Play& play = play_named(GetParam());
  vpc::testing::TempFolder folder;
  // One refresh more than the runs: the last run shows the refresh it ends on.
  const HeadlessRun headless = run_headless(play, play.runs + 1, folder.path());
  ASSERT_EQ(headless.fault, "");
  ASSERT_FALSE(headless.pictures.empty());
  ASSERT_EQ(headless.pictures.begin()->first, 0);

  const auto core = loaded_core(folder.path(), play.bitmasks);
  int changed = 0;
  std::vector<int16_t> sound;
  for (int run = 0; run < play.runs; ++run) {
    play_run(*core, play, run);
    ASSERT_EQ(core->video_calls(), 1) << "run " << run;
    const auto shown = std::prev(headless.pictures.upper_bound(run + 1));
    changed += shown->first == run + 1;
    const std::vector<uint32_t>& picture = core->picture();
    ASSERT_EQ(picture.size(), shown->second.size() / 3);
    for (size_t i = 0; i < picture.size(); ++i) {
      const uint8_t* rgb = shown->second.data() + 3 * i;
      const uint32_t expected = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
      ASSERT_EQ(picture[i] & 0xFFFFFF, expected)
          << "run " << run << " (refresh " << run + 1 << "), pixel " << i % kWidth << ","
          << i / kWidth << ", the capture's picture of refresh " << shown->first;
    }
    const std::vector<int16_t> samples = core->take_sound();
    sound.insert(sound.end(), samples.begin(), samples.end());
  }
  // The title shows and waits; a stage's pictures change as it goes on.
  EXPECT_GE(changed, std::string(play.name) == "title" ? 1 : play.runs / 20);

  // Stereo with both sides the mono sample; every sample that begins before the last refresh.
  ASSERT_EQ(sound.size() % 2, 0u);
  std::vector<int16_t> mono;
  for (size_t i = 0; i < sound.size(); i += 2) {
    ASSERT_EQ(sound[i], sound[i + 1]) << "frame " << i / 2;
    mono.push_back(sound[i]);
  }
  EXPECT_EQ(mono.size(), (static_cast<size_t>(play.runs) * 768000 * 48000 + 53759999) / 53760000);
  ASSERT_GE(headless.samples.size(), mono.size());
  const std::vector<int16_t> wav(headless.samples.begin(),
                                 headless.samples.begin() + static_cast<ptrdiff_t>(mono.size()));
  EXPECT_TRUE(mono == wav) << "the sound differs from the WAV's first at sample "
                           << std::mismatch(mono.begin(), mono.end(), wav.begin()).first -
                                  mono.begin();
  if (std::string(play.name) != "title") {
    EXPECT_GT(*std::max_element(mono.begin(), mono.end()), 1000) << "the hits are heard";
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, AgainstHeadless, testing::Values("title", "pad", "keyboard"),
                         [](const auto& info) { return std::string(info.param); });

// A reset powers the machine on again: the same play gives the same pictures and sound.
TEST(CoreRuns, TheSamePlayAfterAResetIsTheSameRun) {
  const Play& play = play_named("pad");
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  const CoreRuns first = play_runs(*core, play, 0, play.runs);
  core->reset();
  const CoreRuns again = play_runs(*core, play, 0, play.runs);
  EXPECT_EQ(first.pictures, again.pictures);
  EXPECT_TRUE(first.sound == again.sound);
  EXPECT_GT(std::set<uint64_t>(first.pictures.begin(), first.pictures.end()).size(), 50u);
}

TEST(CoreRuns, EscInAStageEndsTheGameAndAsksTheFrontendToClose) {
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  for (int run = 0; run < 400 && !core->shutdown_asked(); ++run) {
    const bool start = run >= 40 && run < 43, select = run >= 200 && run < 203;
    core->run(start ? kPadStart : select ? kPadSelect : 0);
    EXPECT_EQ(core->shutdown_asked(), run >= 200) << run;
  }
  EXPECT_TRUE(core->shutdown_asked());
  // The front-end may run it once more before it closes: a picture (text mode, black) each run.
  core->run(0);
  EXPECT_EQ(core->video_calls(), 1);
  EXPECT_TRUE(std::all_of(core->picture().begin(), core->picture().end(),
                          [](uint32_t p) { return (p & 0xFFFFFF) == 0; }));
  EXPECT_TRUE(core->save_state().empty()) << "no state of a game that has ended";
}

TEST(CoreDescription, TellsTheFrontendWhatItIs) {
  vpc::testing::TempFolder folder;
  const auto core = loaded_core(folder.path());
  const retro_system_av_info av = core->av_info();
  EXPECT_EQ(av.geometry.base_width, 320u);
  EXPECT_EQ(av.geometry.base_height, 200u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
  EXPECT_DOUBLE_EQ(av.timing.fps, 70.0);
  EXPECT_DOUBLE_EQ(av.timing.sample_rate, 48000.0);
  const retro_system_info info = core->system_info();
  EXPECT_STREQ(info.library_name, "Palette Knight");
  EXPECT_TRUE(info.need_fullpath);
  EXPECT_TRUE(core->no_game_supported());
  EXPECT_TRUE(core->keyboard_callback_set());
  ASSERT_TRUE(core->quirks().has_value());
  EXPECT_EQ(*core->quirks(), 0u) << "nothing to declare";
  std::vector<unsigned> described;
  for (const retro_input_descriptor& d : core->descriptors()) {
    if (d.device == RETRO_DEVICE_JOYPAD) described.push_back(d.id);
  }
  for (unsigned id :
       {RETRO_DEVICE_ID_JOYPAD_LEFT, RETRO_DEVICE_ID_JOYPAD_RIGHT, RETRO_DEVICE_ID_JOYPAD_B,
        RETRO_DEVICE_ID_JOYPAD_A, RETRO_DEVICE_ID_JOYPAD_START, RETRO_DEVICE_ID_JOYPAD_SELECT}) {
    EXPECT_NE(std::find(described.begin(), described.end(), id), described.end()) << id;
  }
}

}  // namespace
}  // namespace pk_test
