// The --wav writer: the RIFF header's fields, the length of a known run, the samples being the
// renderer's, and the one-line report of a file that cannot be written.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "recorders/wav_file.h"
#include "recorders/wav_writer.h"
#include "speaker_probe.h"
#include "support/temp_folder.h"

namespace {

using namespace sound_test;
using vpc::wav_header;

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

std::vector<uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WavHeader, DescribesSixteenBitMonoPcmAt48000Hz) {
  const auto a = wav_header(1000);
  const std::vector<uint8_t> h(a.begin(), a.end());
  EXPECT_EQ(tag(h, 0), "RIFF");
  EXPECT_EQ(le32(h, 4), 36u + 2000u);
  EXPECT_EQ(tag(h, 8), "WAVE");
  EXPECT_EQ(tag(h, 12), "fmt ");
  EXPECT_EQ(le32(h, 16), 16u);
  EXPECT_EQ(le16(h, 20), 1);  // PCM
  EXPECT_EQ(le16(h, 22), 1);  // mono
  EXPECT_EQ(le32(h, 24), 48000u);
  EXPECT_EQ(le32(h, 28), 96000u);
  EXPECT_EQ(le16(h, 32), 2);
  EXPECT_EQ(le16(h, 34), 16);
  EXPECT_EQ(tag(h, 36), "data");
  EXPECT_EQ(le32(h, 40), 2000u);
}

// A run of 250 ms with one 1 ms note at 100 ms, fed as the machine reports it.
TEST(WavWriter, WritesTheWholeRunFromTimeZero) {
  const pk_test::TempFolder folder("wav");
  const auto path = folder / "speaker_run.wav";
  const auto writer = vpc::make_wav_writer(path);
  vpc::SpeakerRenderer reference;
  const struct {
    Ticks t;
    uint16_t port;
    uint8_t value;
  } writes[] = {{ms(100), 0x61, 3},
                {ms(100), 0x43, 0xB6},
                {ms(100), 0x42, 1193 & 0xFF},
                {ms(100), 0x42, 1193 >> 8},
                {ms(101), 0x61, 0}};
  for (const auto& w : writes) {
    writer->on_speaker_port(w.t, w.port, w.value);
    reference.port_write(w.t, w.port, w.value);
  }
  writer->on_end(ms(250));
  std::vector<int16_t> expected;
  reference.render_until(ms(250), expected);

  const auto bytes = read_all(path);
  ASSERT_EQ(bytes.size(), 44u + 2 * 12000u);
  EXPECT_EQ(le32(bytes, 4), 36u + 2 * 12000u);
  EXPECT_EQ(le32(bytes, 40), 2 * 12000u);
  std::vector<int16_t> samples(12000);
  for (size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<int16_t>(le16(bytes, 44 + 2 * n));
  EXPECT_EQ(samples, expected);
  EXPECT_EQ(peak(between(samples, 0, 99)), 0.0);
  EXPECT_GT(peak(between(samples, 100, 102)), 10000.0);
}

// The file is opened when the writer is made, before any run: a file that cannot be opened is
// known at once.
TEST(WavWriter, ReportsAFileThatCannotBeOpenedWhenMade) {
  const pk_test::TempFolder folder("wav");
  const auto path = folder / "no-such-dir" / "out.wav";
  try {
    vpc::make_wav_writer(path);
    ADD_FAILURE() << "made a writer for a file that cannot be opened";
  } catch (const std::runtime_error& fault) {
    EXPECT_EQ(fault.what(), path.string() + ": cannot write (" + std::strerror(ENOENT) + ")");
  }
}

// Rendering goes a bounded stretch at a time; the samples are the same as in one go, and a
// long silence is written whole.
TEST(WavWriter, ALongSilenceIsWrittenInFull) {
  const pk_test::TempFolder folder("wav");
  const auto path = folder / "silence.wav";
  const auto writer = vpc::make_wav_writer(path);
  writer->on_end(ms(30000));
  EXPECT_EQ(std::filesystem::file_size(path), 44u + 2u * 48000u * 30u);
  const auto bytes = read_all(path);
  EXPECT_EQ(le32(bytes, 40), 2u * 48000u * 30u);
}

}  // namespace
