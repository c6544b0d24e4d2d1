// The VGA: DAC write sequence, the upload event, the BIOS mode set and its default palette.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/screen.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

// Video state is driven through the DAC ports and the BIOS call, then read back from the palette
// array, video memory, the mode and the event log. The palette holds three bytes per entry, so
// entry n starts at 3 * n. Writing the index port selects an entry at its red component, and data
// writes step on from there through green and blue to the next entry. A mode set reloads the
// palette and moves that position, so the order of port writes and mode sets decides where a byte
// lands.
TEST(Dac, ComponentsStepAcrossEntriesAndTheIndexWrapsAfter255) {
  Machine machine;
  machine.out(kPortDacWriteIndex, 254);
  const uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (uint8_t v : values) machine.out(kPortDacData, v);
  const auto& dac = machine.dac();
  EXPECT_EQ(dac[3 * 254], 1);
  EXPECT_EQ(dac[3 * 254 + 2], 3);
  EXPECT_EQ(dac[3 * 255], 4);
  EXPECT_EQ(dac[3 * 255 + 2], 6);
  EXPECT_EQ(dac[0], 7);  // wrapped to entry 0
  EXPECT_EQ(dac[2], 9);
  EXPECT_EQ(dac[3], 10);  // red of entry 1
}

TEST(Dac, KeepsSixBitsAndANewIndexRestartsAtRed) {
  Machine machine;
  machine.out(kPortDacWriteIndex, 7);
  machine.out(kPortDacData, 0xFF);  // red
  // Extra bits are dropped, not clamped: 0x41 & 0x3F = 0x01, where clamping would give 0x3F.
  machine.out(kPortDacData, 0x41);  // green
  // Entry 7 is left without its blue. Had the component position survived the new index, 0x2A
  // would land in blue of entry 9.
  machine.out(kPortDacWriteIndex, 9);
  machine.out(kPortDacData, 0x2A);
  EXPECT_EQ(machine.dac()[3 * 7], 0x3F);
  EXPECT_EQ(machine.dac()[3 * 7 + 1], 0x01);
  EXPECT_EQ(machine.dac()[3 * 9], 0x2A);
  EXPECT_EQ(machine.in(kPortDacWriteIndex), 9);
}

TEST(Dac, OnlyWritingIndexZeroReportsAnUpload) {
  Machine machine;
  testing::EventLog log;
  machine.add_observer(&log);
  machine.out(kPortDacWriteIndex, 5);
  machine.out(kPortDacWriteIndex, 0);
  machine.out(kPortDacData, 1);
  // Neither index 5 nor the data write leaves a line. The stamp is 0 because the clock is never
  // advanced.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0 palette"}));
}

TEST(BiosVideo, ModeSetClearsMemoryUnlessBit7AndReportsTheMode) {
  Machine machine;
  testing::EventLog log;
  machine.add_observer(&log);
  machine.bios_video(0x0013);
  EXPECT_EQ(machine.video_mode(), 0x13);
  machine.vram()[100] = 7;
  // 0x93 is 0x80 | 0x13: the same mode with the keep-memory bit set, so the marker byte 7
  // survives.
  machine.bios_video(0x0093);  // keep memory
  EXPECT_EQ(machine.vram()[100], 7);
  machine.bios_video(0x0013);
  EXPECT_EQ(machine.vram()[100], 0);
  machine.bios_video(0x0103);  // AH = 1: not a mode set
  EXPECT_EQ(machine.video_mode(), 0x13);
  machine.bios_video(0x0003);
  EXPECT_EQ(machine.video_mode(), 0x03);
  // Five calls leave four lines, as the one with AH = 1 is ignored. The call with bit 7 set still
  // reports 19, which is 0x13 without that bit.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"0 mode 19", "0 mode 19", "0 mode 19", "0 mode 3"}));
}

TEST(BiosVideo, ModeSetLoadsTheDefaultPaletteAndResetsTheDacPosition) {
  Machine machine;
  machine.out(kPortDacWriteIndex, 40);
  machine.out(kPortDacData, 0);  // red of entry 40, leaving the position at green
  machine.bios_video(0x0013);
  machine.out(kPortDacData, 0x11);
  struct Entry {
    int index;
    uint8_t r, g, b;
  };
  // Entry 40 expects red 0x3F, which shows that the palette load replaced the 0 written there
  // before the mode set.
  const Entry expected[] = {
      {0, 0x11, 0x00, 0x00},  // the write after the mode set went to red of entry 0
      {6, 0x2A, 0x15, 0x00},   {15, 0x3F, 0x3F, 0x3F},  {17, 0x05, 0x05, 0x05},
      {31, 0x3F, 0x3F, 0x3F},  {32, 0x00, 0x00, 0x3F},  {37, 0x3F, 0x00, 0x2F},
      {40, 0x3F, 0x00, 0x00},  {45, 0x2F, 0x3F, 0x00},  {55, 0x00, 0x10, 0x3F},
      {57, 0x27, 0x1F, 0x3F},  {81, 0x31, 0x2D, 0x3F},  {104, 0x00, 0x00, 0x1C},
      {129, 0x11, 0x0E, 0x1C}, {177, 0x04, 0x00, 0x10}, {225, 0x0C, 0x0B, 0x10},
      {247, 0x0B, 0x0C, 0x10}, {248, 0x00, 0x00, 0x00}, {255, 0x00, 0x00, 0x00},
  };
  for (const Entry& e : expected) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(machine.dac()[3 * e.index], e.r);
    EXPECT_EQ(machine.dac()[3 * e.index + 1], e.g);
    EXPECT_EQ(machine.dac()[3 * e.index + 2], e.b);
  }
}

TEST(BiosVideo, AModeOtherThanGraphicsOrTextStopsTheRun) {
  Machine machine;
  try {
    machine.bios_video(0x0012);
    FAIL() << "mode 0x12 was accepted";
  } catch (const MachineStop& stop) {
    EXPECT_EQ(stop.status, 1);
    // Only the mode number in hex is pinned, so the rest of the message may be reworded.
    EXPECT_NE(stop.message.find("0x12"), std::string::npos);
  }
}

TEST(Dac, SixBitValuesWidenToTheFullEightBitRange) {
  // Multiplying by 4 alone would turn 63 into 252 and never reach full white. The expected values
  // equal v * 4 + v / 16: 16 gives 64 + 1, 32 gives 128 + 2, and 63 gives 252 + 3.
  const std::pair<uint8_t, uint8_t> cases[] = {{0, 0}, {1, 4}, {16, 65}, {32, 130}, {63, 255}};
  for (auto [six, eight] : cases) EXPECT_EQ(dac_to_8bit(six), eight) << int(six);
}

}  // namespace
}  // namespace vpc
