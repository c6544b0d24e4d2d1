// The sound queue stays short: a prebuffer of silence when it has run dry, and samples dropped
// when it would grow past its limit.
#include <gtest/gtest.h>

#include "sdl_audio.h"

namespace vpc {
namespace {

struct QueueCase {
  size_t queued;
  size_t fresh;
  AudioQueuePlan expected;
  const char* what;
};

TEST(AudioQueue, KeepsLatencyLowWithoutRunningDry) {
  const QueueCase cases[] = {
      {0, 686, {kAudioPrebufferSamples, 0}, "dry: silence goes first"},
      {1500, 686, {0, 0}, "steady: everything is queued"},
      {2194, 686, {0, 0}, "exactly at the limit"},
      {2500, 686, {0, 306}, "over the limit: the excess is dropped"},
      {2880, 686, {0, 686}, "full: all new samples are dropped"},
      {0, 3000, {kAudioPrebufferSamples, 1144}, "a long chunk after running dry"},
      {100, 0, {0, 0}, "nothing new"},
  };
  for (const QueueCase& c : cases) {
    EXPECT_EQ(plan_audio_queue(c.queued, c.fresh), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vpc
