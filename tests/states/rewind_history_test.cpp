// The rewind history gives back, newest first, exactly the snapshots it was given, as far back
// as its length, and holds far less than the snapshots themselves.
#include "states/rewind_history.h"

#include <gtest/gtest.h>

#include <random>

namespace vpc {
namespace {

// A snapshot like a run's: a large part that changes a little each time, and a tail whose
// length varies.
Snapshot snapshot_at(int64_t refresh, std::vector<uint8_t>& memory, std::mt19937& random) {
  for (int i = 0; i < 50; ++i) memory[random() % memory.size()] = static_cast<uint8_t>(random());
  Snapshot s;
  s.time = refresh_time(refresh);
  s.bytes = memory;
  s.bytes.resize(memory.size() + random() % 300, static_cast<uint8_t>(refresh));
  s.movie_length = static_cast<size_t>(refresh);
  return s;
}

TEST(RewindHistory, GivesBackEverySnapshotNewestFirstAsFarAsItsLength) {
  const int64_t kept = 70 * 10;
  RewindHistory history(refresh_time(kept));
  std::mt19937 random(7);
  std::vector<uint8_t> memory(600'000, 0);
  std::vector<std::vector<uint8_t>> given;
  const int64_t pushed = kept + 300;
  for (int64_t r = 0; r < pushed; ++r) {
    Snapshot s = snapshot_at(r, memory, random);
    given.push_back(s.bytes);
    history.push(std::move(s));
  }
  EXPECT_EQ(history.size(), static_cast<size_t>(kept + 1));
  // Far less than the snapshots: each older one costs its changes.
  EXPECT_LT(history.bytes(), 600'000u + static_cast<size_t>(kept) * 2'000);
  for (int64_t r = pushed - 1; r >= pushed - 1 - kept; --r) {
    std::optional<Snapshot> s = history.pop();
    ASSERT_TRUE(s) << r;
    EXPECT_EQ(s->time, refresh_time(r));
    EXPECT_EQ(s->movie_length, static_cast<size_t>(r));
    ASSERT_EQ(s->bytes, given[static_cast<size_t>(r)]) << r;
  }
  EXPECT_FALSE(history.pop());
  EXPECT_TRUE(history.empty());
}

// Rewinding part way and playing on keeps a history whose later part is the new play.
TEST(RewindHistory, PlayAfterARewindFollowsWhatIsLeft) {
  RewindHistory history(refresh_time(1000));
  std::mt19937 random(3);
  std::vector<uint8_t> memory(10'000, 0);
  std::vector<std::vector<uint8_t>> given;
  for (int64_t r = 0; r < 20; ++r) {
    Snapshot s = snapshot_at(r, memory, random);
    given.push_back(s.bytes);
    history.push(std::move(s));
  }
  for (int i = 0; i < 5; ++i) history.pop();
  given.resize(15);
  for (int64_t r = 15; r < 25; ++r) {
    Snapshot s = snapshot_at(r, memory, random);
    given.push_back(s.bytes);
    history.push(std::move(s));
  }
  for (int64_t r = 24; r >= 0; --r)
    ASSERT_EQ(history.pop()->bytes, given[static_cast<size_t>(r)]) << r;
}

}  // namespace
}  // namespace vpc
