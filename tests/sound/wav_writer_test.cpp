// The --wav writer: the RIFF header's fields, the length of a known run, the samples being the
// renderer's, the header kept true as the file grows (or of unknown length in a pipe), the
// limit of the format, and the one-line report of a file that cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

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

// The header is written again as the sound grows, so that a run killed before its end leaves
// a file that plays: here a second and a bit, not finished.
TEST(WavFile, TheHeaderCountsTheSoundSecondBySecondBeforeTheEnd) {
  const pk_test::TempFolder folder("wav");
  const auto path = folder / "growing.wav";
  vpc::WavFile file(path);
  const std::vector<int16_t> second(48000, 1000);
  file.append(second);
  file.append(std::vector<int16_t>(100, 1000));
  const auto bytes = read_all(path);
  ASSERT_GE(bytes.size(), 44u + 96000u);
  EXPECT_EQ(le32(bytes, 40), 96000u);
  EXPECT_EQ(le32(bytes, 4), 36u + 96000u);
}

// A pipe cannot be written over: its one header says "length unknown", as streamed WAV does.
TEST(WavFile, APipeGetsAHeaderOfUnknownLength) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    vpc::WavFile file("/dev/fd/" + std::to_string(ends[1]));
    file.append(std::vector<int16_t>(100, 7));
    file.finish();
  }
  ::close(ends[1]);
  std::vector<uint8_t> bytes(1000);
  size_t got = 0;
  for (ssize_t n; (n = ::read(ends[0], bytes.data() + got, bytes.size() - got)) > 0;)
    got += static_cast<size_t>(n);
  ::close(ends[0]);
  bytes.resize(got);
  ASSERT_EQ(bytes.size(), 44u + 200u);
  EXPECT_EQ(tag(bytes, 0), "RIFF");
  EXPECT_EQ(le32(bytes, 4), 0xFFFFFFFFu);
  EXPECT_EQ(le32(bytes, 40), 0xFFFFFFFFu);
  EXPECT_EQ(le16(bytes, 44), 7);
}

// Sound past what the file may hold (a WAV's 4 GiB; here 300 ms) is left out with one line
// saying when, and the run goes on: the writer takes the rest of its events without a fault.
TEST(WavWriter, SoundPastTheLimitIsLeftOutAndSaidOnce) {
  const pk_test::TempFolder folder("wav");
  const auto path = folder / "full.wav";
  const auto writer = vpc::make_wav_writer(path, 14400);
  testing::internal::CaptureStderr();
  writer->on_speaker_port(ms(200), 0x61, 3);
  writer->on_speaker_port(ms(500), 0x61, 0);
  writer->on_speaker_port(ms(900), 0x61, 3);
  writer->on_end(ms(1000));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "palette-knight: " + path.string() +
                      ": the WAV is full (4 GiB) at emulated time 300 ms; the sound after it is "
                      "not in the file\n");
  const auto bytes = read_all(path);
  EXPECT_EQ(bytes.size(), 44u + 2u * 14400u);
  EXPECT_EQ(le32(bytes, 40), 2u * 14400u);
}

}  // namespace
