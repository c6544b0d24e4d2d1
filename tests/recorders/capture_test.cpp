// --capture: which refreshes become pictures, their file names, what the PNG holds, how the
// files are made (never through a file or link already there) and which folders are refused.
#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <memory>

#include "machine/machine.h"
#include "recorders/capture.h"
#include "recorders/png_writer.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

struct Png {
  std::vector<uint8_t> indices;
  std::vector<spng_plte_entry> palette;
  uint32_t width = 0, height = 0;
};

Png decode(const std::filesystem::path& path) {
  const std::string bytes = testing::read_file(path);
  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), &spng_ctx_free);
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  Png png;
  spng_ihdr header{};
  EXPECT_EQ(spng_get_ihdr(ctx.get(), &header), 0);
  EXPECT_EQ(header.color_type, SPNG_COLOR_TYPE_INDEXED);
  EXPECT_EQ(header.bit_depth, 8);
  png.width = header.width;
  png.height = header.height;
  spng_plte plte{};
  EXPECT_EQ(spng_get_plte(ctx.get(), &plte), 0);
  png.palette.assign(plte.entries, plte.entries + plte.n_entries);
  png.indices.resize(size_t{header.width} * header.height);
  EXPECT_EQ(spng_decode_image(ctx.get(), png.indices.data(), png.indices.size(), SPNG_FMT_PNG, 0),
            0);
  return png;
}

// Draws, waits, redraws, changes one colour, goes to text mode and back with the memory kept.
void draws_and_recolours() {
  bios_video_interrupt(0x13);
  video_memory()[320 * 10 + 20] = 5;
  wait_ms(50);  // refresh 0 shows it; 14, 28 and 42 ms show the same
  video_memory()[0] = 9;
  wait_ms(20);  // 57 ms: new pixels
  port_out(kPortDacWriteIndex, 5);
  port_out(kPortDacData, 63);
  port_out(kPortDacData, 0);
  port_out(kPortDacData, 32);
  wait_ms(20);  // 71 ms: new colour; 85 ms the same
  bios_video_interrupt(0x03);
  wait_ms(20);  // 100 ms: text mode, no picture
  bios_video_interrupt(0x93);
  wait_ms(20);  // 114 ms: the same pixels, but the mode set loaded the default palette again
}

TEST(Capture, WritesEachNewPictureNumberedAndTimedWithTheDacAsPalette) {
  testing::ScratchFolder folder;
  const auto capture_dir = folder / "shots" / "run";  // made as needed
  EXPECT_EQ(testing::run_command_line({"--headless", "--capture", capture_dir.string()},
                                      draws_and_recolours),
            0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(capture_dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"000000-00000000.png", "000001-00000057.png",
                                             "000002-00000071.png", "000003-00000114.png"}));

  const Png first = decode(capture_dir / "000000-00000000.png");
  EXPECT_EQ(first.width, 320u);
  EXPECT_EQ(first.height, 200u);
  EXPECT_EQ(first.indices[320 * 10 + 20], 5);
  EXPECT_EQ(first.indices[0], 0);
  ASSERT_EQ(first.palette.size(), 256u);
  EXPECT_EQ(first.palette[5].red, 0xAA);  // default magenta 0x2A widened
  EXPECT_EQ(first.palette[5].blue, 0xAA);

  const Png recoloured = decode(capture_dir / "000002-00000071.png");
  EXPECT_EQ(recoloured.indices[0], 9);
  EXPECT_EQ(recoloured.palette[5].red, 255);
  EXPECT_EQ(recoloured.palette[5].green, 0);
  EXPECT_EQ(recoloured.palette[5].blue, 130);
  EXPECT_EQ(decode(capture_dir / "000003-00000114.png").palette[5].red, 0xAA);
}

TEST(PngWriter, RejectsPixelsThatDoNotMakeThePictureAndNamesAnUnwritablePath) {
  const std::array<uint8_t, 768> dac{};
  const std::vector<uint8_t> pixels(10);
  EXPECT_THROW(write_indexed_png("/tmp/never.png", pixels, 320, 200, dac), std::invalid_argument);
  try {
    write_indexed_png("/nonexistent/shot.png", pixels, 5, 2, dac);
    FAIL() << "wrote to a missing folder";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "/nonexistent/shot.png: cannot write (No such file or directory)");
  }
}

// A link planted under the temporary name the picture would first take (or a file left there
// by a killed run) is never written through: the picture is made under another name and
// renamed into place, and the planted file stays as it was.
TEST(PngWriter, NeverWritesThroughAFileAlreadyUnderItsTemporaryName) {
  testing::ScratchFolder folder;
  const std::array<uint8_t, 768> dac{};
  const std::vector<uint8_t> pixels(10, 3);
  testing::write_file(folder / "victim.txt", "keep me");
  std::filesystem::create_symlink(folder / "victim.txt", folder / "linked.png.part");
  testing::write_file(folder / "left.png.part", "left by a killed run");
  for (const char* name : {"linked.png", "left.png"}) {
    SCOPED_TRACE(name);
    write_indexed_png(folder / name, pixels, 5, 2, dac);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder / name)));
    EXPECT_EQ(decode(folder / name).indices, pixels);
  }
  EXPECT_EQ(testing::read_file(folder / "victim.txt"), "keep me");
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "linked.png.part"));
  EXPECT_EQ(testing::read_file(folder / "left.png.part"), "left by a killed run");
}

// A folder holding pictures of another capture is refused (the runs' pictures would mix);
// other files, temporaries included, are not the capture's and do not count.
TEST(Capture, RefusesAFolderHoldingPicturesOfAnotherCapture) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string fault;  // "" when the folder is taken
  };
  const Case cases[] = {
      {"empty", {}, ""},
      {"other files",
       {"notes.txt", "000000-00000000.png.part", "00000-00000000.png", "000000-0000000x.png"},
       ""},
      {"one picture", {"000000-00000000.png"}, ": holds 1 picture of another capture"},
      {"pictures",
       {"000000-00000000.png", "000001-00000014.png", "000002-00000028.png", "notes.txt"},
       ": holds 3 pictures of another capture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    for (const std::string& file : c.files) testing::write_file(folder / file, "old");
    try {
      make_capture_writer(folder.path());
      EXPECT_EQ(c.fault, "") << "taken";
    } catch (const std::runtime_error& fault) {
      EXPECT_EQ(fault.what(), folder.path().string() + c.fault + "; use an empty folder");
    }
    for (const std::string& file : c.files) EXPECT_EQ(testing::read_file(folder / file), "old");
  }
}

}  // namespace
}  // namespace vpc
