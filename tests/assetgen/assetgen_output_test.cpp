// Runs the built assetgen and checks that every data file has the size, layout and ranges the
// game relies on, that image tools read the pictures, and that the output is reproducible.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "video/sprite_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Checks the files assetgen writes by running the real program and reading its output back as raw
// bytes. The fixture generates one set into folder "a" before its first case, and the cases read
// that set without changing it; one case generates a second set in "b" to compare. Sprites, font,
// sound and pictures are each checked against fixed sizes and byte layouts, and the pictures also
// through ImageMagick's identify. The command line's errors are tested outside the fixture, since
// they need no generated data.
constexpr const char* pictures[] = {"logo.pcx", "stage.pcx", "stage1.pcx"};

// assetgen sits in the build folder, next to the game (PK_BINARY) and above the data folder
// it fills (PK_DATA_DIR).
fs::path assetgen_path() {
  // The first variable with an assetgen beside its path wins; with neither, the bare name leaves
  // the search to the shell's PATH.
  for (const char* variable : {"PK_BINARY", "PK_DATA_DIR"})
    if (const char* value = std::getenv(variable)) {
      fs::path candidate = fs::path(value).parent_path() / "assetgen";
      if (fs::exists(candidate)) return candidate;
    }
  return "assetgen";
}

std::string run(const std::string& command) {
  // Standard error is joined to the output so that error messages can be searched too. The exit
  // status is dropped, and a pipe that fails to open gives an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), &pclose);
  std::string out;
  std::array<char, 256> buffer{};
  while (pipe && fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
  return out;
}

Bytes read(const fs::path& path) {
  // A file that is missing reads as no bytes, which the callers' size checks then report.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Generates the data once into a temporary folder shared by all cases.
class AssetgenOutput : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<pk_test::TempFolder>("assetgen");
    dir_ = folder_->path();
    ASSERT_EQ(std::system((assetgen_path().string() + " --out " + (dir_ / "a").string()).c_str()),
              0);
  }
  static void TearDownTestSuite() { folder_.reset(); }
  static fs::path file(const char* name) { return dir_ / "a" / name; }
  // The 768 palette bytes at the end of a picture, as the game reads them (>> 2).
  static std::vector<int> palette_of(const char* name) {
    Bytes bytes = read(file(name));
    std::vector<int> palette;
    for (std::size_t i = bytes.size() - 768; i < bytes.size(); ++i)
      palette.push_back(bytes[i] >> 2);
    return palette;
  }
  static std::unique_ptr<pk_test::TempFolder> folder_;
  static fs::path dir_;
};

std::unique_ptr<pk_test::TempFolder> AssetgenOutput::folder_;
fs::path AssetgenOutput::dir_;

TEST_F(AssetgenOutput, SpriteFilesHaveTheGameSizesAndMatchingHeaders) {
  for (const SpriteFile& f : sprite_files) {
    SCOPED_TRACE(f.name);
    Bytes bytes = read(file(f.name));
    ASSERT_EQ(bytes.size(), f.file_size);
    // Low byte first, then made signed: a size of 0x8000 or more turns negative and fails the
    // checks below.
    int width = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    int height = static_cast<int16_t>(bytes[2] | bytes[3] << 8);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    // One byte a pixel after the four header bytes: a 16 by 16 sprite would take 256 + 4 = 260
    // bytes.
    EXPECT_EQ(width * height, f.file_size - 4);
  }
}

TEST_F(AssetgenOutput, FontAndSoundHaveTheirSizes) {
  EXPECT_EQ(read(file("ENG.FNT")).size(), 352u);
  EXPECT_EQ(read(file("OK.SND")).size(), 21u);
}

TEST_F(AssetgenOutput, FontHasEveryGlyphTheGameDrawsAndBlankSpacing) {
  Bytes font = read(file("ENG.FNT"));
  ASSERT_EQ(font.size(), 352u);
  // Eight bytes a glyph, one a row, so these 40 glyphs cover the first 320 of the 352 bytes.
  for (int glyph = 0; glyph < 40; ++glyph) {
    SCOPED_TRACE(glyph);
    int ink = 0;
    for (int row = 0; row < 8; ++row) {
      // A sum of row bytes, not a count of pixels: it is zero only for a wholly blank glyph.
      ink += font[glyph * 8 + row];
      EXPECT_EQ(font[glyph * 8 + row] & 0x01, 0) << "column 7 separates the letters";
    }
    EXPECT_EQ(font[glyph * 8 + 7], 0) << "row 7 separates the lines";
    EXPECT_GT(ink, 0);
  }
}

TEST_F(AssetgenOutput, EveryNoteOfTheEffectIsWithinHearing) {
  Bytes sound = read(file("OK.SND"));
  ASSERT_EQ(sound.size(), 21u);
  int multiplier = static_cast<int8_t>(sound[20]);
  for (int k = 0; k < 20; ++k) {
    int value = static_cast<int8_t>(sound[k]) * multiplier;
    // Dividing twice gives the pitch a whole-number divisor really yields: 7000 gives divisor 170,
    // and so 7018. From 19 up the divisor fits sixteen bits (62799; 18 would give 66287); smaller
    // values count as 0 and fail the lower bound.
    int hertz = value >= 19 ? 1193181 / (1193181 / value) : 0;
    EXPECT_GE(hertz, 200) << "note " << k;
    EXPECT_LE(hertz, 8000) << "note " << k;
  }
}

TEST_F(AssetgenOutput, PicturesOpenInImageMagickAs256ColourPictures) {
  for (const char* name : pictures) {
    SCOPED_TRACE(name);
    std::string out = run("identify -verbose " + file(name).string());
    EXPECT_NE(out.find("Geometry: 320x200+0+0"), std::string::npos) << out.substr(0, 400);
    EXPECT_NE(out.find("Class: PseudoClass"), std::string::npos);
    EXPECT_NE(out.find("Colors: "), std::string::npos);
    EXPECT_NE(out.find("Colormap entries: 256"), std::string::npos);
  }
}

TEST_F(AssetgenOutput, PictureHeadersAndRunsFollowTheFormat) {
  for (const char* name : pictures) {
    SCOPED_TRACE(name);
    Bytes b = read(file(name));
    ASSERT_GT(b.size(), 128u + 769u);
    EXPECT_EQ(b[0], 10);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 8);
    // The header holds the last column and row, not the counts, so 319 and 199 mean 320 by 200.
    EXPECT_EQ(b[8] | b[9] << 8, 319);
    EXPECT_EQ(b[10] | b[11] << 8, 199);
    EXPECT_EQ(b[65], 1);
    EXPECT_EQ(b[66] | b[67] << 8, 320);
    // The marker byte stands just before the 768 palette bytes, hence 769 from the end.
    EXPECT_EQ(b[b.size() - 769], 0x0C);
    // Decode the stream: each line must take exactly 320 pixels, no run crossing its end.
    std::size_t at = 128;
    for (int row = 0; row < 200; ++row) {
      int col = 0;
      while (col < 320) {
        ASSERT_LT(at, b.size() - 769);
        int count = 1;
        // Both top bits set mark a run: the low six bits are its length and the next byte its
        // colour, so 0xC5 and a colour make 5 pixels. Any other byte is a single pixel.
        if ((b[at] & 0xC0) == 0xC0) count = b[at++] & 0x3F;
        ++at;
        col += count;
      }
      // The loop also ends past 320, so a run crossing the line's end shows here: 5 pixels from
      // column 318 give 323.
      ASSERT_EQ(col, 320) << "row " << row;
    }
    EXPECT_EQ(at, b.size() - 769) << "the palette follows the last line";
  }
}

TEST_F(AssetgenOutput, TitlePaletteFadesInSixtyFourSteps) {
  std::vector<int> palette = palette_of("logo.pcx");
  // 63 is the most a byte can give after >> 2, so at least one component must reach full
  // brightness.
  EXPECT_EQ(*std::max_element(palette.begin(), palette.end()), 63);
}

TEST_F(AssetgenOutput, StagesShareTheSpriteAndTextColours) {
  std::vector<int> meadow = palette_of("stage.pcx");
  std::vector<int> castle = palette_of("stage1.pcx");
  // Three components a colour: this compares colours 1 to 63 and leaves out colour 0, which may
  // differ between stages.
  for (int i = 3; i < 64 * 3; ++i) EXPECT_EQ(meadow[i], castle[i]) << "entry " << i / 3;
  // Colour 4 is at 4 * 3 = 12; its three components can add up to 189 at most.
  int text_level = meadow[12] + meadow[13] + meadow[14];
  EXPECT_GT(text_level, 150) << "colour 4 is bright";
  // From colour 64 up the stages must differ in at least one component.
  EXPECT_NE(std::vector<int>(meadow.begin() + 64 * 3, meadow.end()),
            std::vector<int>(castle.begin() + 64 * 3, castle.end()));
}

TEST_F(AssetgenOutput, StoredPaletteBytesRoundTripExactly) {
  for (const char* name : pictures) {
    Bytes b = read(file(name));
    for (std::size_t i = b.size() - 768; i < b.size(); ++i) {
      int v = b[i] >> 2;
      // The six-bit value's top two bits are repeated in the low two: 63 is stored as 255, and 32
      // as 130.
      ASSERT_EQ(b[i], (v << 2) | (v >> 4)) << name << " byte " << i;
    }
  }
}

TEST_F(AssetgenOutput, WritingTwiceGivesIdenticalBytes) {
  fs::path second = dir_ / "b";
  // The same program and options, only another folder, so any difference comes from the generation
  // itself.
  ASSERT_EQ(std::system((assetgen_path().string() + " --out " + second.string()).c_str()), 0);
  std::vector<const char*> names(std::begin(pictures), std::end(pictures));
  for (const SpriteFile& f : sprite_files) names.push_back(f.name);
  names.push_back("ENG.FNT");
  names.push_back("OK.SND");
  for (const char* name : names) EXPECT_EQ(read(file(name)), read(second / name)) << name;
}

TEST(AssetgenCommandLine, RejectsAMissingOutputFolder) {
  EXPECT_NE(run(assetgen_path().string()).find("--out DIR is required"), std::string::npos);
  EXPECT_NE(run(assetgen_path().string() + " --bogus").find("unknown"), std::string::npos);
}

}  // namespace
