// Pictures written by other tools (ImageMagick, Pillow) decode to the pixels those tools read
// back from the same files.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/pcx.h"
#include "support/machine_fixture.h"
#include "video/pages.h"

namespace {

// Compares the PCX decoder with outside programs. Each parameterised test has a tool write a PCX
// file into the temporary folder and read it back to raw pixels, then decodes the same file into
// the back page and compares the two. The last test does this for existing game pictures, decoded
// to the screen instead. A tool that is not installed, or a data folder that is not set, skips the
// test, while a tool command that fails is a test failure.
std::vector<uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the size checks on the tools' raw
  // output then catch.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool run(const std::string& command) {
  // The command goes through the shell, so redirections, && and quotes work in it; only exit
  // status 0 counts as success.
  return std::system(command.c_str()) == 0;
}

struct ToolPicture {
  const char* name;
  int width, height;
};

class PcxToolsTest : public MachineTest, public testing::WithParamInterface<ToolPicture> {
 protected:
  std::string in_dir(const std::string& name) const {
    // The quotes keep a folder path with spaces together as one shell word.
    return "'" + (dir.path() / name).string() + "'";
  }
  // The decoded picture's top-left width x height pixels; the rest of the page must be intact.
  std::vector<uint8_t> decode(int width, int height) {
    // Pages live only for this call, so the picture file must already be written when it starts.
    create_pages();
    std::fill(pages[kBackPage], pages[kBackPage] + kPageBytes, 0xA5);
    load_picture_to_page("pic.pcx", kBackPage);
    std::vector<uint8_t> pixels;
    // Walks the page row by row, so the pixels come out in the order of the tools' raw files. For
    // a 64 x 40 picture, byte 64 is column 64 of row 0 and must still hold 0xA5.
    for (int i = 0; i < kPageBytes; i++) {
      if (i % 320 < width && i / 320 < height)
        pixels.push_back(pages[kBackPage][i]);
      else
        EXPECT_EQ(pages[kBackPage][i], 0xA5) << i;
    }
    release_pages();
    return pixels;
  }
};

TEST_P(PcxToolsTest, ImageMagickPictureMatchesItsOwnReading) {
  if (!run("command -v convert >/dev/null 2>&1")) GTEST_SKIP() << "ImageMagick is not installed";
  const ToolPicture& p = GetParam();
  std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
  // The fixed seed repeats the same picture on each run, and 250 colours fit a 256-entry palette.
  // The second command reads the finished PCX back, so both sides start from the same file.
  ASSERT_TRUE(run("convert -size " + size + " -seed 7 plasma: -colors 250 -type Palette " +
                  in_dir("pic.pcx") + " && convert " + in_dir("pic.pcx") +
                  " -depth 8 rgb:" + in_dir("pic.rgb")));
  std::vector<uint8_t> file = read_all(dir.path() / "pic.pcx");
  std::vector<uint8_t> rgb = read_all(dir.path() / "pic.rgb");
  ASSERT_EQ(rgb.size(), 3u * p.width * p.height);
  // Indices are compared through the file's own 8-bit palette, as the tool sees colours.
  const uint8_t* colours = file.data() + file.size() - 768;
  std::vector<uint8_t> decoded_rgb;
  // Index 5 stands for palette bytes 15 to 17. The palette in the file is used because the loaded
  // one is reduced to six bits, turning 255 into 63.
  for (uint8_t index : decode(p.width, p.height))
    decoded_rgb.insert(decoded_rgb.end(), colours + 3 * index, colours + 3 * index + 3);
  EXPECT_TRUE(decoded_rgb == rgb);
}

TEST_P(PcxToolsTest, PillowPictureMatchesItsOwnReading) {
  if (!run("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1")) GTEST_SKIP() << "no Pillow";
  const ToolPicture& p = GetParam();
  std::string script =
      "from PIL import Image\n"
      "import sys\n"
      "w, h = int(sys.argv[1]), int(sys.argv[2])\n"
      "im = Image.new('P', (w, h))\n"
      "im.putdata([(x // 7 + (y // 5) * 3 + (x * y) % 11) % 256 for y in range(h) for x in "
      "range(w)])\n"
      "im.putpalette([(i * 37) % 256 for i in range(768)])\n"
      "im.save(sys.argv[3])\n"
      "open(sys.argv[4], 'wb').write(Image.open(sys.argv[3]).tobytes())\n";
  // The script goes into a file because it contains single quotes, which would clash with shell
  // quoting. The unnamed stream closes at the end of this statement, so the text is complete
  // before Python starts.
  std::ofstream(dir.path() / "make.py") << script;
  ASSERT_TRUE(run("/usr/bin/python3 " + in_dir("make.py") + " " + std::to_string(p.width) + " " +
                  std::to_string(p.height) + " " + in_dir("pic.pcx") + " " + in_dir("pic.idx")));
  std::vector<uint8_t> indices = read_all(dir.path() / "pic.idx");
  ASSERT_EQ(indices.size(), 1u * p.width * p.height);
  // Pillow's raw bytes are palette indices, one per pixel, so no colour lookup is needed. Pixel
  // (14, 5), for example, is 2 + 3 + 70 % 11 = 9.
  EXPECT_TRUE(decode(p.width, p.height) == indices);
}

// The game's own pictures, as the asset generator wrote them, read the same by ImageMagick.
TEST(PcxGameFilesTest, GamePicturesMatchImageMagicksReading) {
  const char* data = std::getenv("PK_DATA_DIR");
  if (!data) GTEST_SKIP() << "PK_DATA_DIR is not set";
  if (!run("command -v convert >/dev/null 2>&1")) GTEST_SKIP() << "ImageMagick is not installed";
  for (const char* name : {"logo.pcx", "stage.pcx", "stage1.pcx"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    std::filesystem::path path = std::filesystem::path(data) / name;
    std::filesystem::path rgb_path = dir.path() / "pic.rgb";
    ASSERT_TRUE(run("convert '" + path.string() + "' -depth 8 rgb:'" + rgb_path.string() + "'"));
    std::vector<uint8_t> file = read_all(path);
    std::vector<uint8_t> rgb = read_all(rgb_path);
    // Three bytes for each pixel of a full 320 x 200 page: a picture of another size stops here,
    // before the whole screen is compared.
    ASSERT_EQ(rgb.size(), 3u * kPageBytes);
    // The machine takes its files from the data folder, so the picture is loaded by its bare name.
    vpc::Machine machine(data);
    vpc::MachineScope scope(machine);
    load_picture_to_screen(name);
    const uint8_t* colours = file.data() + file.size() - 768;
    std::vector<uint8_t> decoded_rgb;
    for (uint8_t index : machine.vram())
      decoded_rgb.insert(decoded_rgb.end(), colours + 3 * index, colours + 3 * index + 3);
    EXPECT_TRUE(decoded_rgb == rgb);
  }
}

// The widths are all even. PCX lines are padded to an even length, and the decoder takes a padding
// byte as the next row's first pixel, so an odd width would not match the tools' reading.
const ToolPicture kToolPictures[] = {
    {"full_screen", 320, 200}, {"small", 64, 40}, {"medium", 100, 60}};

INSTANTIATE_TEST_SUITE_P(Sizes, PcxToolsTest, testing::ValuesIn(kToolPictures),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
