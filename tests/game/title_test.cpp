// The title fade: a byte counts as zero only if it was zero when its pass reached it, every
// pass uploads all 256 colours, and the fade stops at the pass that finds all 768 at zero.
#include "game/title.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "game_tables.h"
#include "machine/machine.h"
#include "video/palette.h"

namespace {

class PaletteUploads : public vpc::MachineObserver {
 public:
  void on_palette_upload(vpc::Ticks) override { uploads++; }
  int uploads = 0;
};

struct FadeCase {
  const char* what;
  std::vector<uint8_t> first_bytes;  // the rest of the palette is 0
  std::vector<uint16_t> counts;      // what each pass returns
};

void PrintTo(const FadeCase& c, std::ostream* os) {
  *os << c.what;
}

const FadeCase kFadeCases[] = {
    {"all black fades in one pass", {}, {768}},
    {"a byte brought to zero is counted by the next pass", {1}, {767, 768}},
    {"darker components go black first", {3, 1, 2}, {765, 766, 767, 768}},
};

class Fade : public testing::TestWithParam<FadeCase> {};

TEST_P(Fade, CountsZerosAsThePassFindsThem) {
  vpc::Machine machine;
  PaletteUploads uploads;
  machine.add_observer(&uploads);
  vpc::MachineScope scope(machine);
  uint8_t colours[kPaletteBytes] = {};
  const FadeCase& c = GetParam();
  for (size_t i = 0; i < c.first_bytes.size(); i++) colours[i] = c.first_bytes[i];
  std::vector<uint16_t> counts;
  do {
    counts.push_back(fade_pass(colours));
  } while (counts.back() != kPaletteBytes && counts.size() < 70);
  EXPECT_EQ(counts, c.counts) << c.what;
  EXPECT_EQ(uploads.uploads, static_cast<int>(c.counts.size()));
}

INSTANTIATE_TEST_SUITE_P(Palettes, Fade, testing::ValuesIn(kFadeCases),
                         [](const auto& info) { return case_name(info.param.what); });

TEST(FadeFull, BrightestValueTakesSixtyFourPasses) {
  vpc::Machine machine;
  vpc::MachineScope scope(machine);
  uint8_t colours[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; i++) colours[i] = static_cast<uint8_t>(i % 64);
  int passes = 1;
  while (fade_pass(colours) != kPaletteBytes) passes++;
  EXPECT_EQ(passes, 64);
  for (uint8_t dac : machine.dac()) EXPECT_EQ(dac, 0);
  EXPECT_EQ(machine.now(), 64 * vpc::kRefreshTicks) << "each upload costs one refresh";
}

}  // namespace
