// A video's time only goes on: a load in the middle of a run ends the video where the play
// was, with one line, and the file is still completed whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "decoded_video.h"
#include "game/program.h"
#include "machine/machine.h"
#include "recorders/video_writer.h"
#include "support/platform_test_support.h"

namespace video_test {
namespace {

// Takes a snapshot at one refresh and loads it back at a later one, once.
class OneLoadHost final : public vpc::Host {
 public:
  vpc::StateRequest state_request(vpc::Ticks t) override {
    const int64_t refresh = t / vpc::kRefreshTicks;
    if (kept_ && refresh == 300 && !loaded_) {
      loaded_ = true;
      return {.load = &*kept_};
    }
    if (!kept_ && refresh == 200) return {.take = true};
    return {};
  }
  void state_taken(vpc::Snapshot snapshot) override { kept_ = std::move(snapshot); }

 private:
  std::optional<vpc::Snapshot> kept_;
  bool loaded_ = false;
};

TEST(VideoStateLoad, ALoadEndsTheVideoWhereThePlayWas) {
  vpc::testing::ScratchFolder folder;
  const std::filesystem::path file = folder / "run.mkv";
  OneLoadHost host;
  vpc::Machine machine(std::getenv("PK_DATA_DIR"), &host);
  const auto video = vpc::make_video_writer(file, vpc::VideoPictures{});
  machine.add_observer(video.get());
  machine.set_until(6 * 1000 * vpc::kTicksPerMs);
  // Enter ends the title's wait; the stage then plays on by itself.
  machine.queue_key(100 * vpc::kTicksPerMs, 0x1C);
  machine.queue_key(150 * vpc::kTicksPerMs, 0x9C);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(vpc::run_program(machine, program_entry), 3);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "palette-knight: " + file.string() +
                      ": a video cannot go back to a loaded state; it ends where the load came\n");
  const DecodedVideo decoded = decode_video(file, false);
  EXPECT_NEAR(decoded.duration_seconds, 299.0 / 70.0, 0.02);
}

}  // namespace
}  // namespace video_test
