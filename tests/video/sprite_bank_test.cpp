// Loading the sprite bank from its files: the header as it stands, the block from the file size.
#include <gmock/gmock.h>

#include <cstdlib>

#include "support/machine_fixture.h"
#include "video/sprite_bank.h"
#include "video/sprite_files.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Writes small sprite files into the test's own folder, loads them into numbered slots and checks
// the stored header, the pixel block and the heap use. A file is a four-byte header, width then
// height with the low byte first, followed by pixels; the size passed to load_sprite, less those
// four bytes, sets the block. sprite_draw_size then decides which size the placer may use, without
// altering the stored header. The slots are shared by the tests, so the fixture releases them
// after each one.
std::vector<uint8_t> sprite_file(int16_t width, int16_t height, std::vector<uint8_t> pixels) {
  pixels.insert(pixels.begin(), {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                                 static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8)});
  return pixels;
}

struct OpenLog : vpc::MachineObserver {
  std::vector<std::string> names;
  void on_open(vpc::Ticks, const std::string& name) override { names.push_back(name); }
};

class SpriteBankTest : public MachineTest {
 protected:
  // Runs while the machine and its scope still exist, as members are destroyed only later. Some
  // tests have already released the bank themselves, so a second release must be harmless.
  void TearDown() override { release_sprites(); }
};

TEST_F(SpriteBankTest, BlockComesFromTheFileSizeAndTheRestOfTheFileIsIgnored) {
  std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  dir.write("long.img", sprite_file(3, 2, pixels));
  uint32_t heap_before = machine.heap_in_use();
  // The file holds 14 bytes but only 10 are asked for: the block takes 6, and pixels 7 to 10 are
  // left behind.
  load_sprite(17, "long.img", 4 + 6);
  EXPECT_EQ(sprite_sizes[17].width, 3);
  EXPECT_EQ(sprite_sizes[17].height, 2);
  EXPECT_EQ(machine.heap_in_use() - heap_before, 6u);
  EXPECT_THAT(std::vector<uint8_t>(sprite_pixels[17], sprite_pixels[17] + 6),
              ElementsAreArray({1, 2, 3, 4, 5, 6}));
}

TEST_F(SpriteBankTest, HeaderIsStoredUnchangedWhateverItSays) {
  dir.write("odd.img", sprite_file(0x1234, -5, {9, 9}));
  // A size of 6 leaves a two-byte block, far from what the header claims, yet the load goes
  // through.
  load_sprite(18, "odd.img", 6);
  EXPECT_EQ(sprite_sizes[18].width, 0x1234);
  EXPECT_EQ(sprite_sizes[18].height, -5);
  // A negative height: the placer keeps the header and so draws nothing.
  EXPECT_EQ(sprite_draw_size(18).width, 0x1234);
  EXPECT_EQ(sprite_draw_size(18).height, -5);
}

TEST_F(SpriteBankTest, DrawSizeIsEmptyOnlyForAPositiveHeaderLargerThanTheBlock) {
  // The drawable flag means that the header comes back unchanged, not that pixels would appear:
  // the negative and zero sizes pass too.
  struct Case {
    int16_t width, height;
    uint16_t block;
    bool drawable;
  };
  // 6x4 needs 24 bytes, so blocks of 24 and 30 pass and 23 gives 0x0. For -6x-4 the product is
  // also 24, but negative sides are not measured against the block, so even an empty block keeps
  // the header.
  const Case cases[] = {
      {6, 4, 24, true},  {6, 4, 30, true}, {6, 4, 23, false}, {-6, -4, 24, true}, {-6, -4, 0, true},
      {-1, 3, 24, true}, {3, -1, 0, true}, {0, 5, 24, true},  {0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.block);
    dir.write("s.img", sprite_file(c.width, c.height, std::vector<uint8_t>(c.block, 1)));
    load_sprite(19, "s.img", static_cast<uint16_t>(c.block + 4));
    SpriteSize size = sprite_draw_size(19);
    EXPECT_EQ(size.width, c.drawable ? c.width : 0);
    EXPECT_EQ(size.height, c.drawable ? c.height : 0);
    // Slot 19 is used again by the next case, so it is emptied first.
    release_sprites();
  }
}

// Slot 18 is this test's alone: the warning comes once per slot in a run.
TEST_F(SpriteBankTest, AHeaderTooBigForItsBlockWarnsOnceNamingTheFile) {
  dir.write("big.img", sprite_file(40, 40, std::vector<uint8_t>(24, 1)));
  testing::internal::CaptureStderr();
  // 40x40 needs 1600 bytes and the block has 24. The second load repeats this after a release,
  // showing that releasing does not bring the warning back.
  load_sprite(18, "big.img", 28);
  release_sprites();
  load_sprite(18, "big.img", 28);
  release_sprites();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "palette-knight: big.img: sprite header says 40x40, more than its 24 pixel bytes; it "
            "is not drawn\n");
}

TEST_F(SpriteBankTest, NumbersOutsideTheBankAreEmpty) {
  for (int16_t sprite : {-1, 20, 1000}) {
    EXPECT_EQ(sprite_draw_size(sprite).width, 0);
    EXPECT_EQ(sprite_draw_size(sprite).height, 0);
  }
}

TEST_F(SpriteBankTest, ShortOrMissingFileEndsTheRunNamingIt) {
  // Four header bytes and ten pixels make the 14 bytes named in the message.
  dir.write("short.img", sprite_file(4, 4, std::vector<uint8_t>(10, 1)));
  vpc::MachineStop short_stop = stop_of([] { load_sprite(17, "short.img", 20); });
  EXPECT_EQ(short_stop.status, 1);
  EXPECT_EQ(short_stop.message, "short.img: file is 14 bytes, expected at least 20");
  // Even a file too short for its header is measured against the whole size it needs.
  dir.write("hero02.img", {1, 0});
  vpc::MachineStop tiny = stop_of([] { load_sprite(17, "hero02.img", 1540); });
  EXPECT_EQ(tiny.message, "hero02.img: file is 2 bytes, expected at least 1540");
  vpc::MachineStop missing = stop_of([] { load_sprite(17, "hero01.img", 1540); });
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.message, HasSubstr("hero01.img"));
}

TEST_F(SpriteBankTest, LoadersFillSlotsZeroToSixteenInFileOrder) {
  ASSERT_EQ(kSpriteFileCount, 17) << "twelve hero files and five monster files";
  std::vector<std::string> names;
  int blocks[kSpriteFileCount];
  for (const SpriteFile& f : sprite_files) {
    // Later checks use the slot as an index into names and blocks, so a table out of order has to
    // stop the test here.
    ASSERT_EQ(f.slot, static_cast<int>(names.size())) << "the table is in slot order";
    names.push_back(f.name);
    blocks[f.slot] = f.file_size - 4;
    // The header spreads the block over 16 rows, so a 1536-byte block becomes 96x16; this fits
    // only blocks divisible by 16. Filling with slot + 1 exposes swapped files, and the eight
    // extra bytes must not be loaded.
    dir.write(f.name, sprite_file(static_cast<int16_t>(blocks[f.slot] / 16), 16,
                                  std::vector<uint8_t>(blocks[f.slot] + 8, f.slot + 1)));
  }
  OpenLog log;
  machine.add_observer(&log);
  uint32_t heap_before = machine.heap_in_use();

  load_hero_sprites();
  EXPECT_EQ(log.names.size(), 12u);
  load_monster_sprites();
  EXPECT_THAT(log.names, ElementsAreArray(names));
  // The sum of the blocks alone; loading the extra bytes as well would add 17 * 8 = 136.
  EXPECT_EQ(machine.heap_in_use() - heap_before, 38768u);
  for (int slot = 0; slot < 17; slot++) {
    SCOPED_TRACE(names[slot]);
    EXPECT_EQ(sprite_sizes[slot].width * sprite_sizes[slot].height, blocks[slot]);
    EXPECT_EQ(sprite_pixels[slot][0], slot + 1);
    EXPECT_EQ(sprite_pixels[slot][blocks[slot] - 1], slot + 1);
  }

  release_sprites();
  EXPECT_EQ(machine.heap_in_use(), heap_before);
}

// The sprite files the asset generator wrote: each header fits its block exactly.
TEST(SpriteBankGameFilesTest, EveryGameSpriteIsDrawableWhole) {
  const char* data = std::getenv("PK_DATA_DIR");
  if (!data) GTEST_SKIP() << "PK_DATA_DIR is not set";
  // Built here and not taken from the fixture, whose machine reads the temporary folder; so the
  // sprites are also released by hand at the end.
  vpc::Machine machine(data);
  vpc::MachineScope scope(machine);
  load_hero_sprites();
  load_monster_sprites();
  int pixels = 0;
  for (int slot = 0; slot < 17; slot++) {
    SCOPED_TRACE(slot);
    pixels += sprite_sizes[slot].width * sprite_sizes[slot].height;
    EXPECT_GT(sprite_sizes[slot].width, 0);
    // An equal size means that the header was not turned into 0x0 for exceeding its block.
    EXPECT_EQ(sprite_draw_size(static_cast<int16_t>(slot)).width, sprite_sizes[slot].width);
    EXPECT_EQ(sprite_draw_size(static_cast<int16_t>(slot)).height, sprite_sizes[slot].height);
  }
  // No sprite exceeds its block, so the sum can reach the total of all blocks only if none falls
  // short.
  EXPECT_EQ(pixels, 38768);  // every block filled exactly
  release_sprites();
}

}  // namespace
