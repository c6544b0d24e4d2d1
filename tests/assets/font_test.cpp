// The font file, the glyph chosen for each character and the 8-pixel cells of a text.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "assets/font.h"
#include "support/machine_fixture.h"
#include "video/pages.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Checks how a font file becomes glyphs and how characters become pixels on the back page. The
// fixture paints that page in a paper colour no test draws with, then writes a made-up font and
// loads it, so a changed byte comes from drawing. Tests draw and then either read a cell back by
// matching it against the loaded glyph table, or count paper and ink over the whole page. A test
// that needs another font overwrites the file and has to load it again.
constexpr uint8_t kPaper = 0x33;
constexpr uint8_t kInk = 4;
constexpr int kNoGlyph = -1;

// Every glyph differs in its top row, which also sets the cell's leftmost and rightmost pixel.
std::vector<uint8_t> font_file() {
  std::vector<uint8_t> bytes;
  for (int g = 0; g < kGlyphCount; g++) {
    // Bits 7 and 0 light both ends of the row, and the glyph number plus one sits in bits 1 to 6:
    // glyph 0 gives 0x83, glyph 4 gives 0x8B. This keeps up to 63 glyphs distinct.
    bytes.push_back(static_cast<uint8_t>(0x81 | (g + 1) << 1));
    for (int i = 1; i < kGlyphBytes; i++) bytes.push_back(static_cast<uint8_t>(0x18 << (i % 3)));
  }
  return bytes;
}

class FontTest : public MachineTest {
 protected:
  // The page has to exist before it is painted, and the file before it is loaded.
  void SetUp() override {
    create_pages();
    std::memset(pages[kBackPage], kPaper, kPageBytes);
    dir.write("ENG.FNT", font_file());
    load_font();
  }
  void TearDown() override { release_pages(); }
  uint8_t& at(int x, int y) { return pages[kBackPage][320 * y + x]; }

  // The glyph drawn in the cell at (x, y), kNoGlyph when it is untouched, -2 for anything else.
  int glyph_in_cell(int x, int y) {
    bool touched = false;
    for (int i = 0; i < 8; i++)
      for (int j = 0; j < 8; j++) touched |= at(x + j, y + i) != kPaper;
    // Settled before the search, because a character without a glyph is expected to leave its cell
    // like this.
    if (!touched) return kNoGlyph;
    for (int g = 0; g < kGlyphCount; g++) {
      bool same = true;
      // Bit 7 of a glyph row is the leftmost pixel. All 64 pixels must match in kInk, so a glyph
      // in another colour or partly cut off gives -2.
      for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
          same &= at(x + j, y + i) == (font_glyphs[g][i] & (0x80 >> j) ? kInk : kPaper);
      if (same) return g;
    }
    return -2;
  }
};

struct TextCase {
  // Becomes part of the test's name, so it holds only letters, digits and underscores.
  const char* name;
  std::string text;
  int x, y;
  std::vector<int> glyphs;  // per cell
};

// Letters count from A = 0, so E is 4, and the digits from 28. Among the high bytes, 0xC1 is 'A'
// with the top bit set: it would show as glyph 0 if that bit were dropped.
const TextCase kTextCases[] = {
    {"energy_label", "ENERGY=", 140, 60, {4, 13, 4, 17, 6, 24, 38}},
    {"game_over", " GAME OVER", 100, 50, {kNoGlyph, 6, 0, 12, 4, kNoGlyph, 14, 21, 4, 17}},
    {"lower_case_draws_nothing", " energy=", 10, 10, {-1, -1, -1, -1, -1, -1, -1, 38}},
    {"negative_number", "-42", 0, 0, {39, 32, 30}},
    {"dot_slash_digits", "./09", 200, 100, {26, 27, 28, 37}},
    {"high_bytes_draw_nothing", "\x80\xA0\xC1\xFF", 20, 20, {-1, -1, -1, -1}},
    {"punctuation_without_glyph", "!,:[", 20, 20, {-1, -1, -1, -1}},
    {"empty", "", 20, 20, {}},
};

class TextTest : public FontTest, public testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, DrawsEachCharacterInItsOwnCell) {
  const TextCase& c = GetParam();
  draw_text(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), c.text.c_str(), kInk);
  const int cell_count = static_cast<int>(c.glyphs.size());
  std::vector<int> cells;
  for (int k = 0; k < cell_count; k++) cells.push_back(glyph_in_cell(c.x + 8 * k, c.y));
  EXPECT_THAT(cells, ElementsAreArray(c.glyphs));
  // Nothing outside the cells.
  for (int k = 0; k < cell_count; k++)
    for (int i = 0; i < 8; i++) std::memset(&at(c.x + 8 * k, c.y + i), kPaper, 8);
  // The expected cells have just been painted over, so a single stray pixel makes this count fall
  // short.
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kPaper), kPageBytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextTest, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Seven cells of 8 pixels starting at 140 end at 140 + 56 - 1 = 195.
TEST_F(FontTest, EnergyLabelSpansColumns140To195) {
  draw_text(140, 60, "ENERGY=", kInk);
  EXPECT_EQ(at(140, 60), kInk);
  EXPECT_EQ(at(195, 60), kInk);
  EXPECT_EQ(at(139, 60), kPaper);
  EXPECT_EQ(at(196, 60), kPaper);
}

// Glyph 0 has the top row 0x83: pixel 0 is set and takes the ink even when that is 0, pixel 1 is
// clear and keeps the paper.
TEST_F(FontTest, InkColourZeroIsWrittenToo) {
  draw_char(0, 0, 'A', 0);
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(1, 0), kPaper);
}

// Cell 255 is the last the 8-bit count reaches: it is drawn, and a 257th character is not.
TEST_F(FontTest, TextEndsWhereTheCountWouldWrap) {
  // The 255 spaces advance 255 * 8 = 2040 pixels without drawing, which brings the A to column 0.
  std::string text = std::string(255, ' ') + "A";
  draw_text(-2040, 10, text.c_str(), kInk);
  EXPECT_EQ(glyph_in_cell(0, 10), 0);
  std::memset(pages[kBackPage], kPaper, kPageBytes);
  // One more space and a start 8 pixels further left bring the 257th character to column 0 too,
  // where it would be seen if drawn.
  draw_text(-2048, 10, (std::string(256, ' ') + "A").c_str(), kInk);
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kPaper), kPageBytes);
}

TEST_F(FontTest, GlyphRunsOnIntoTheNextRowButNeverLeavesThePage) {
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  draw_glyph(316, 196, solid, kInk);
  EXPECT_EQ(at(316, 196), kInk);
  EXPECT_EQ(at(0, 197), kInk);  // columns 320-323 of row 196 are row 197's first bytes
  EXPECT_EQ(at(319, 199), kInk);
  // Rows 200 and below would fall past the page: 4 pixels of row 199's cell and 4 whole rows.
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kInk), 64 - 36);

  std::memset(pages[kBackPage], kPaper, kPageBytes);
  draw_glyph(-3, 0, solid, kInk);
  EXPECT_EQ(at(0, 0), kInk);
  EXPECT_EQ(at(317, 0), kInk);  // row 1 of the cell starts 3 bytes before row 1
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kInk), 64 - 3);

  std::memset(pages[kBackPage], kPaper, kPageBytes);
  // The first glyph lies wholly above the page. The second starts at byte 320 * 32767 - 32768 =
  // 10452672, which cut to 16 bits would be 32448, inside the page, so a wrapped offset would
  // leave ink.
  draw_glyph(0, -8, solid, kInk);
  draw_glyph(-32768, 32767, solid, kInk);
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kPaper), kPageBytes);
}

TEST_F(FontTest, AllZeroFontDrawsNothing) {
  dir.write("ENG.FNT", std::vector<uint8_t>(352, 0));
  load_font();
  draw_text(0, 0, "ENERGY=-123", kInk);
  EXPECT_EQ(std::count(pages[kBackPage], pages[kBackPage] + kPageBytes, kPaper), kPageBytes);
}

TEST_F(FontTest, OnlyTheFirst352BytesAreRead) {
  // The tail holds another value, so a glyph filled from it would fail the check.
  std::vector<uint8_t> bytes(400, 0xFF);
  std::fill_n(bytes.begin(), 352, 0x3C);
  dir.write("ENG.FNT", bytes);
  load_font();
  for (int g = 0; g < kGlyphCount; g++) EXPECT_THAT(font_glyphs[g], testing::Each(0x3C));
}

TEST_F(FontTest, ShortOrMissingFontEndsTheRunNamingIt) {
  dir.write("ENG.FNT", std::vector<uint8_t>(351, 1));
  vpc::MachineStop short_stop = stop_of(load_font);
  EXPECT_EQ(short_stop.status, 1);
  EXPECT_THAT(short_stop.message, HasSubstr("ENG.FNT"));
  std::filesystem::remove(dir.path() / "ENG.FNT");
  vpc::MachineStop missing = stop_of(load_font);
  EXPECT_EQ(missing.status, 1);
  EXPECT_THAT(missing.message, HasSubstr("ENG.FNT"));
}

}  // namespace
