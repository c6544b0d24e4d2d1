// Decoding hand-made PCX files into the screen and into pages: sizes, spill, odd streams,
// the palette and its upload before the pixels.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "assets/pcx.h"
#include "pcx_fixture.h"
#include "support/machine_fixture.h"
#include "video/pages.h"
#include "video/palette.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr uint8_t kUncovered = 0xA5;  // what a page held before the picture

int pixel_a(int x, int y) {
  return (x * 7 + y * 13) & 0xFF;
}

using Target = std::vector<uint8_t>;

struct DecodeCase {
  const char* name;
  bool to_screen;
  PcxFile (*file)();
  // Turns the target as it was before decoding (0 for the screen) into the expected result.
  void (*expect)(Target& target);
};

void expect_picture(Target& t, int width, int height) {
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++) t[320 * y + x] = static_cast<uint8_t>(pixel_a(x, y));
}

PcxFile full_size() {
  PcxFile f;
  f.stream = encode_picture(320, 200, pixel_a);
  return f;
}

PcxFile smaller() {
  PcxFile f;
  f.x_min = 10;
  f.y_min = 20;
  f.x_max = 159;
  f.y_max = 99;
  f.bytes_per_line = 160;
  f.stream = encode_picture(160, 100, pixel_a);
  return f;
}

const DecodeCase kDecodeCases[] = {
    {"full_size_page", false, full_size, [](Target& t) { expect_picture(t, 320, 200); }},
    {"full_size_screen", true, full_size, [](Target& t) { expect_picture(t, 320, 200); }},
    // Xmin and Ymin move nothing: the first pixel always goes to the top-left corner.
    {"smaller_screen_rest_cleared", true, smaller, [](Target& t) { expect_picture(t, 160, 100); }},
    {"smaller_page_rest_kept", false, smaller, [](Target& t) { expect_picture(t, 160, 100); }},
    {"taller_stops_at_row_199", false,
     [] {
       PcxFile f;
       f.y_max = 259;
       f.stream = encode_picture(320, 260, pixel_a);
       return f;
     },
     [](Target& t) { expect_picture(t, 320, 200); }},
    // Each row takes 321 stream values and the rest of the encoded line is not skipped.
    {"wider_comes_out_sheared", false,
     [] {
       PcxFile f;
       f.x_max = 399;
       f.bytes_per_line = 400;
       f.stream = encode_picture(400, 200, pixel_a);
       return f;
     },
     [](Target& t) {
       for (int r = 0; r < 200; r++)
         for (int c = 0; c < 320; c++) {
           int n = 321 * r + c;
           t[320 * r + c] = static_cast<uint8_t>(pixel_a(n % 400, n / 400));
         }
     }},
    // Padding at a line end is decoded as the next row's first pixel.
    {"padding_byte_starts_the_next_row", false,
     [] {
       PcxFile f;
       f.x_max = 2;
       f.y_max = 1;
       f.bytes_per_line = 4;
       f.stream = {1, 2, 3, 0x2A, 4, 5, 6, 0x2A};
       return f;
     },
     [](Target& t) {
       const uint8_t rows[2][3] = {{1, 2, 3}, {0x2A, 4, 5}};
       for (int r = 0; r < 2; r++) std::copy(rows[r], rows[r] + 3, t.begin() + 320 * r);
     }},
    {"count_zero_run_stores_nothing", false,
     [] {
       PcxFile f;
       f.x_max = 3;
       f.y_max = 0;
       f.stream = {1, 0xC0, 0x99, 2, 3, 4};
       return f;
     },
     [](Target& t) {
       const uint8_t row[] = {1, 2, 3, 4};
       std::copy(row, row + 4, t.begin());
     }},
    // Row 0 ends in a run of 8 that puts 3 values into row 1, which row 1 then overwrites;
    // the last row's spill into row 2 stays.
    {"run_spills_over_the_row_end", false,
     [] {
       PcxFile f;
       f.y_max = 1;
       for (int i = 0; i < 5; i++) f.stream.insert(f.stream.end(), {0xFF, 0x10});
       f.stream.insert(f.stream.end(), {0xC8, 0x20, 0x01, 0x02});
       for (int i = 0; i < 5; i++) f.stream.insert(f.stream.end(), {0xFF, 0x30});
       f.stream.insert(f.stream.end(), {0xC6, 0x40});
       return f;
     },
     [](Target& t) {
       std::fill_n(t.begin(), 315, 0x10);
       std::fill_n(t.begin() + 315, 5, 0x20);
       t[320] = 0x01;
       t[321] = 0x02;
       std::fill_n(t.begin() + 322, 315, 0x30);
       std::fill_n(t.begin() + 637, 3, 0x40);
       std::fill_n(t.begin() + 640, 3, 0x40);
     }},
    // The stream stops after 420 pixels; the marker and the palette (all 0xC0) then read as
    // runs of count 0, and past the end of the file every code is a run of 63 of colour 255,
    // down to the end of the page and no further.
    {"early_end_fills_with_255", false,
     [] {
       PcxFile f;
       f.stream = encode_picture(320, 1, [](int, int) { return 7; });
       f.stream.insert(f.stream.end(), 100, 9);
       f.marker = 0xC0;
       f.palette.fill(0xC0);
       return f;
     },
     [](Target& t) {
       std::fill_n(t.begin(), 320, 7);
       std::fill_n(t.begin() + 320, 100, 9);
       std::fill(t.begin() + 420, t.end(), 255);
     }},
    {"negative_x_max_ends_a_row_after_each_code", false,
     [] {
       PcxFile f;
       f.x_max = -1;
       f.y_max = 2;
       f.stream = {5, 6, 7, 8};
       return f;
     },
     [](Target& t) {
       t[0] = 5;
       t[320] = 6;
       t[640] = 7;
     }},
    {"negative_y_max_reads_one_code", false,
     [] {
       PcxFile f;
       f.y_max = -5;
       f.stream = {0xC3, 8, 9, 9};
       return f;
     },
     [](Target& t) { std::fill_n(t.begin(), 3, 8); }},
};

using PcxTest = MachineWithPagesTest;

class PcxDecodeTest : public PcxTest, public testing::WithParamInterface<DecodeCase> {};

TEST_P(PcxDecodeTest, DecodesIntoTheTarget) {
  const DecodeCase& c = GetParam();
  dir.write("pic.pcx", pcx_bytes(c.file()));
  std::fill(machine.vram().begin(), machine.vram().end(), kUncovered);
  Target expected(kPageBytes, c.to_screen ? 0 : kUncovered);
  c.expect(expected);
  if (c.to_screen) {
    uint32_t heap_before = machine.heap_in_use();
    load_picture_to_screen("pic.pcx");
    EXPECT_EQ(machine.heap_in_use(), heap_before);
    EXPECT_EQ(first_difference(machine.vram(), expected), "");
  } else {
    create();
    std::memset(pages[kBackPage], kUncovered, kPageBytes);
    load_picture_to_page("pic.pcx", kBackPage);
    EXPECT_EQ(first_difference({pages[kBackPage], kPageBytes}, expected), "");
    EXPECT_EQ(first_difference(machine.vram(), Target(kPageBytes, kUncovered)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, PcxDecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PcxTest, PaletteIsTheLastBytesShiftedToSixBits) {
  PcxFile f;
  f.x_max = 0;
  f.y_max = 0;
  f.stream = {1};
  f.marker = 0x5E;  // not the usual 0x0C: never looked at
  for (int i = 0; i < 768; i++) f.palette[i] = static_cast<uint8_t>(i * 7 + i / 256);
  f.palette[0] = 255;
  f.palette[1] = 3;
  f.palette[2] = 4;
  dir.write("pic.pcx", pcx_bytes(f));
  load_picture_to_screen("pic.pcx");
  EXPECT_EQ(palette[0], 63);
  EXPECT_EQ(palette[1], 0);
  EXPECT_EQ(palette[2], 1);
  for (int i = 0; i < 768; i++) ASSERT_EQ(palette[i], f.palette[i] / 4) << i;
  EXPECT_THAT(machine.dac(), ElementsAreArray(palette));
}

// Watches the screen at the moment the palette upload begins.
struct UploadWatch : vpc::MachineObserver {
  explicit UploadWatch(vpc::Machine& m) : machine(m) {}
  void on_palette_upload(vpc::Ticks) override {
    screens.emplace_back(machine.vram().begin(), machine.vram().end());
  }
  vpc::Machine& machine;
  std::vector<Target> screens;
};

TEST_F(PcxTest, PaletteIsUploadedBeforeAnyPixelIsDecoded) {
  PcxFile f = full_size();
  for (int i = 0; i < 768; i++) f.palette[i] = static_cast<uint8_t>(255 - i % 256);
  dir.write("pic.pcx", pcx_bytes(f));
  UploadWatch watch(machine);
  machine.add_observer(&watch);
  create();
  std::fill(machine.vram().begin(), machine.vram().end(), kUncovered);

  // Decoded straight into the screen: the upload must come while it still shows the old bytes.
  load_picture_to_page("pic.pcx", kScreenPage);
  ASSERT_EQ(watch.screens.size(), 1u);
  EXPECT_EQ(first_difference(watch.screens[0], Target(kPageBytes, kUncovered)), "");
  Target picture(machine.vram().begin(), machine.vram().end());
  EXPECT_EQ(picture[320 * 5 + 9], pixel_a(9, 5));

  std::fill(machine.vram().begin(), machine.vram().end(), kUncovered);
  load_picture_to_screen("pic.pcx");
  ASSERT_EQ(watch.screens.size(), 2u);
  EXPECT_EQ(first_difference(watch.screens[1], Target(kPageBytes, kUncovered)), "");
  EXPECT_EQ(first_difference(machine.vram(), picture), "");
  EXPECT_THAT(machine.dac(), ElementsAreArray(palette));
}

TEST_F(PcxTest, EachPageLoadUploadsThePaletteAgainAndLeavesTheScreen) {
  dir.write("stage.pcx", pcx_bytes(full_size()));
  UploadWatch watch(machine);
  machine.add_observer(&watch);
  create();
  std::fill(machine.vram().begin(), machine.vram().end(), kUncovered);
  load_picture_to_page("stage.pcx", kBackPage);
  load_picture_to_page("stage.pcx", kBackgroundPage);
  EXPECT_EQ(watch.screens.size(), 2u);
  EXPECT_EQ(std::memcmp(pages[kBackPage], pages[kBackgroundPage], kPageBytes), 0);
  EXPECT_EQ(first_difference(machine.vram(), Target(kPageBytes, kUncovered)), "");
}

TEST_F(PcxTest, FileShorterThanHeaderAndPaletteEndsTheRunNamingIt) {
  std::vector<uint8_t> bytes = pcx_bytes(PcxFile{});
  bytes.resize(128 + 767);
  dir.write("short.pcx", bytes);
  vpc::MachineStop stop = stop_of([] { load_picture_to_screen("short.pcx"); });
  EXPECT_EQ(stop.status, 1);
  EXPECT_THAT(stop.message, HasSubstr("short.pcx"));
}

TEST_F(PcxTest, MissingFileEndsTheRunNamingIt) {
  create();
  vpc::MachineStop stop = stop_of([] { load_picture_to_page("stage1.pcx", kBackPage); });
  EXPECT_EQ(stop.status, 1);
  EXPECT_THAT(stop.message, HasSubstr("stage1.pcx"));
}

// Header and palette alone: the codes are read from the palette bytes and then past the end.
TEST_F(PcxTest, FileOfHeaderAndPaletteOnlyIsDecoded) {
  std::vector<uint8_t> bytes(128 + 768, 0);
  put_word(bytes, 8, 319);
  put_word(bytes, 10, 199);
  dir.write("bare.pcx", bytes);
  load_picture_to_screen("bare.pcx");
  Target expected(kPageBytes, 255);
  std::fill_n(expected.begin(), 768, 0);
  EXPECT_EQ(first_difference(machine.vram(), expected), "");
}

}  // namespace
