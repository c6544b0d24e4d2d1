// Video mode, palette upload, the page table and the whole-page copies to the screen.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "support/machine_fixture.h"
#include "video/pages.h"
#include "video/palette.h"
#include "video/video_mode.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAreArray;

// Drives the video calls on a fresh virtual PC, then reads its mode, colour registers, video
// memory and heap counter to see what they did. Test pictures come from two builders, one varying
// by column and row and one of a single value, and an empty first_difference means two pages
// agree. Tests that use the page table create the pages first and reach them through the shared
// pages array, whose screen entry is video memory itself.
std::vector<uint8_t> pattern(int seed) {
  std::vector<uint8_t> bytes(kPageBytes);
  // The row term keeps rows apart: with seed 3 alone, four rows advance the value by 4 * 320 * 3 =
  // 3840 = 15 * 256, so every fourth row would be equal and a copy shifted by four rows would go
  // unnoticed.
  for (int i = 0; i < kPageBytes; i++) bytes[i] = static_cast<uint8_t>(i * seed + i / 320);
  return bytes;
}

std::vector<uint8_t> filled(uint8_t value) {
  return std::vector<uint8_t>(kPageBytes, value);
}

struct UploadCounter : vpc::MachineObserver {
  int uploads = 0;
  void on_palette_upload(vpc::Ticks) override { uploads++; }
};

using PagesTest = MachineWithPagesTest;

TEST_F(PagesTest, VideoModeGoesToTheBiosWhole) {
  set_video_mode(kModeGraphics);
  EXPECT_EQ(machine.video_mode(), 0x13);
  set_video_mode(kModeText);
  EXPECT_EQ(machine.video_mode(), 0x03);
}

TEST_F(PagesTest, SetPaletteLoadsAllColoursInOneUpload) {
  UploadCounter counter;
  machine.add_observer(&counter);
  uint8_t colours[kPaletteBytes];
  // Values stay within 0 to 63, the six bits a VGA colour register holds, so they read back
  // unchanged; i = 100 gives (500 + 33) % 64 = 21.
  for (int i = 0; i < kPaletteBytes; i++) colours[i] = static_cast<uint8_t>((i * 5 + i / 3) % 64);
  vpc::Ticks before = machine.now();
  set_palette(colours);
  EXPECT_THAT(machine.dac(), ElementsAreArray(colours));
  EXPECT_EQ(counter.uploads, 1);
  // Each of the 768 data-port writes costs its own share of a refresh.
  EXPECT_EQ(machine.now() - before, 768 * vpc::kDacWriteTicks);
}

TEST_F(PagesTest, BlackPaletteLeavesThePixelsAndTheOldOneRestoresThem) {
  std::vector<uint8_t> picture = pattern(3);
  show_buffer(picture.data());
  uint8_t colours[kPaletteBytes];
  for (int i = 0; i < kPaletteBytes; i++) colours[i] = static_cast<uint8_t>(i % 64);
  set_palette(colours);
  uint8_t black[kPaletteBytes] = {};
  set_palette(black);
  EXPECT_THAT(machine.dac(), Each(0));
  EXPECT_EQ(first_difference(machine.vram(), picture), "");
  set_palette(colours);
  EXPECT_THAT(machine.dac(), ElementsAreArray(colours));
}

TEST_F(PagesTest, ShowBufferCopiesToTheScreenWithoutPages) {
  std::vector<uint8_t> picture = pattern(7);
  show_buffer(picture.data());
  EXPECT_EQ(first_difference(machine.vram(), picture), "");
}

TEST_F(PagesTest, CreatedPagesAreClearedAndTheScreenIsUntouched) {
  // A non-zero fill, so that clearing the screen along with the new pages would show.
  std::fill(machine.vram().begin(), machine.vram().end(), 0x42);
  uint32_t heap_before = machine.heap_in_use();
  create();
  EXPECT_EQ(pages[kScreenPage], machine.vram().data());
  // Three pages, not four: the screen page points into video memory and takes nothing from the
  // heap.
  EXPECT_EQ(machine.heap_in_use() - heap_before, 3u * kPageBytes);
  for (int n : {kBackPage, kBackgroundPage, kSparePage}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(first_difference({pages[n], kPageBytes}, filled(0)), "");
  }
  EXPECT_EQ(first_difference(machine.vram(), filled(0x42)), "");
}

TEST_F(PagesTest, PresentShowsTheBackPageThenRefreshesItFromTheBackground) {
  create();
  std::vector<uint8_t> back = pattern(3);
  std::vector<uint8_t> background = pattern(5);
  std::memcpy(pages[kBackPage], back.data(), kPageBytes);
  std::memcpy(pages[kBackgroundPage], background.data(), kPageBytes);

  present_frame();
  EXPECT_EQ(first_difference(machine.vram(), back), "");
  EXPECT_EQ(first_difference({pages[kBackPage], kPageBytes}, background), "");

  // Something drawn now reaches the screen with the next frame and is gone from the back page.
  pages[kBackPage][320 * 10 + 10] ^= 0xFF;
  // The back page held the background plus one flipped byte, so that is what this frame shows; the
  // copy from the background then wipes the flip, and the third frame is plain background.
  present_frame();
  EXPECT_EQ(machine.vram()[320 * 10 + 10], background[320 * 10 + 10] ^ 0xFF);
  EXPECT_EQ(first_difference({pages[kBackPage], kPageBytes}, background), "");

  present_frame();
  EXPECT_EQ(first_difference(machine.vram(), background), "");
}

TEST_F(PagesTest, NothingSurvivesReleaseAndCreate) {
  uint32_t heap_before = machine.heap_in_use();
  create_pages();
  // Dirty the pages before giving them back: if the heap hands out the same memory again, the
  // zeros checked below can only come from clearing on creation.
  for (int n : {kBackPage, kBackgroundPage, kSparePage}) std::memset(pages[n], 0x77, kPageBytes);
  Page screen = pages[kScreenPage];
  release_pages();
  EXPECT_EQ(machine.heap_in_use(), heap_before);
  EXPECT_EQ(pages[kScreenPage], screen);
  create();
  for (int n : {kBackPage, kBackgroundPage, kSparePage}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(first_difference({pages[n], kPageBytes}, filled(0)), "");
  }
}

}  // namespace
