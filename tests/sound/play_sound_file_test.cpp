// play_sound_file on the virtual PC: the twenty notes it starts and stops, their timing on the
// machine's clock, the sound they make, and what a missing, short or long file plays.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "assets/sound.h"
#include "machine/machine.h"
#include "speaker_probe.h"
#include "support/temp_folder.h"

namespace {

using namespace sound_test;

struct Tone {
  Ticks t;
  uint16_t value;
  uint16_t divisor;
  bool operator==(const Tone&) const = default;
};

// Records the tone events and renders the speaker's sound.
class Listener : public vpc::MachineObserver {
 public:
  void on_tone(Ticks t, uint16_t value, uint16_t divisor) override {
    tones.push_back({t, value, divisor});
  }
  void on_tone_off(Ticks t) override { offs.push_back(t); }
  void on_speaker_port(Ticks t, uint16_t port, uint8_t value) override {
    renderer.port_write(t, port, value);
  }
  std::vector<int16_t> sound(Ticks until) {
    std::vector<int16_t> out;
    renderer.render_until(until, out);
    return out;
  }

  std::vector<Tone> tones;
  std::vector<Ticks> offs;
  vpc::SpeakerRenderer renderer;
};

// A data folder of its own holding OK.SND with the given bytes (none: no file).
std::unique_ptr<pk_test::TempFolder> data_dir(const std::vector<uint8_t>* bytes) {
  auto dir = std::make_unique<pk_test::TempFolder>("sound");
  if (bytes) {
    std::ofstream out(*dir / "OK.SND", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<long>(bytes->size()));
  }
  return dir;
}

std::vector<uint8_t> effect(int8_t pitch, int8_t multiplier) {
  std::vector<uint8_t> bytes(kSoundNotes, static_cast<uint8_t>(pitch));
  bytes.push_back(static_cast<uint8_t>(multiplier));
  return bytes;
}

struct Played {
  Listener listener;
  Ticks took;
};

void play(const std::filesystem::path& dir, Played& p) {
  vpc::Machine m(dir);
  vpc::MachineScope scope(m);
  m.add_observer(&p.listener);
  play_sound_file("OK.SND");
  p.took = m.now();
}

struct NoteCase {
  const char* name;
  int8_t pitch;
  int8_t multiplier;
  uint16_t value;  // 0: a silent note
  uint16_t divisor;
};

class EffectNotes : public testing::TestWithParam<NoteCase> {};

TEST_P(EffectNotes, TwentyNotesOfOneMillisecondEachThenASilence) {
  const NoteCase c = GetParam();
  const auto bytes = effect(c.pitch, c.multiplier);
  Played p;
  play(data_dir(&bytes)->path(), p);
  EXPECT_EQ(p.took, ms(40));
  std::vector<Tone> expected;
  std::vector<Ticks> offs;
  for (int k = 0; k < kSoundNotes; ++k) {
    if (c.value != 0) expected.push_back({ms(2 * k), c.value, c.divisor});
    offs.push_back(ms(2 * k + 1));
  }
  EXPECT_EQ(p.listener.tones, expected);
  EXPECT_EQ(p.listener.offs, offs);
  if (c.value == 0) {
    EXPECT_EQ(peak(p.listener.sound(ms(45))), 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Products, EffectNotes,
                         testing::Values(NoteCase{"kilohertz", 100, 10, 1000, 1193},
                                         NoteCase{"largest", -128, -128, 16384, 72},
                                         NoteCase{"lowest_sounding", 19, 1, 19, 62799},
                                         NoteCase{"negative", -100, 10, 64536, 18},
                                         NoteCase{"most_negative", -128, 127, 49280, 24},
                                         NoteCase{"highest_silent", 18, 1, 0, 0},
                                         NoteCase{"one", 1, 1, 0, 0},
                                         NoteCase{"multiplier_zero", 5, 0, 0, 0},
                                         NoteCase{"pitch_zero", 0, 100, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes above hearing leave only what their switching makes: each note starts on a whole high
// half-cycle and is cut off part-way through one, a blip of a few microseconds.
TEST(EffectSound, NegativeProductsPlayFarBelowAnAudibleEffect) {
  const auto audible_bytes = effect(100, 10), high_bytes = effect(-100, 10);
  Played audible, high;
  play(data_dir(&audible_bytes)->path(), audible);
  play(data_dir(&high_bytes)->path(), high);
  const auto a = audible.listener.sound(ms(45)), h = high.listener.sound(ms(45));
  EXPECT_LT(decibels(rms(h) / rms(a)), -30.0);
  // Each note sounds for its millisecond and the silence after it is quiet.
  for (int k = 0; k < kSoundNotes; ++k) {
    EXPECT_GT(peak(between(a, 2 * k + 0.6, 2 * k + 1.4)), 5000.0) << k;
    EXPECT_LT(peak(between(a, 2 * k + 1.9, 2 * k + 2.0)), 0.5 * 32767) << k;
  }
}

TEST(EffectFile, BytesAfterTheRecordAreNotRead) {
  const std::vector<uint8_t> record = {10,  20,  30, 40, 50, 60, 70, 80, 90, 100, 110,
                                       120, 127, 3,  4,  5,  6,  7,  9,  11, 8};
  auto longer = record;
  longer.insert(longer.end(), {0x80, 0x7F, 0xFF, 1, 2, 3});
  Played exact, extended;
  play(data_dir(&record)->path(), exact);
  play(data_dir(&longer)->path(), extended);
  ASSERT_EQ(exact.listener.tones.size(), 20u);
  EXPECT_EQ(exact.listener.tones.front().value, 80);
  EXPECT_EQ(extended.listener.tones, exact.listener.tones);
  EXPECT_EQ(extended.took, exact.took);
}

// How OK.SND is damaged: its bytes (-1: none), or something other than a file in its place.
enum class Damage { kBytes, kFolder, kFifo, kLinkLoop };

// The file is read as far as the record goes: an 8 GiB file (sparse, so it costs no disk)
// plays as its first 21 bytes.
TEST(EffectFile, AHugeFileIsReadOnlyAsFarAsTheRecord) {
  const std::vector<uint8_t> record = effect(100, 10);
  const auto dir = data_dir(&record);
  std::filesystem::resize_file(*dir / "OK.SND", uint64_t{8} << 30);
  Played huge;
  play(dir->path(), huge);
  ASSERT_EQ(huge.listener.tones.size(), 20u);
  EXPECT_EQ(huge.listener.tones.front().value, 1000);
}

struct DamagedCase {
  const char* name;
  Damage damage;
  int bytes;  // -1: no file
  const char* warning;
};

class DamagedEffectFile : public testing::TestWithParam<DamagedCase> {};

// The game goes on: each hit plays silence for its 40 ms, and the run warns once, naming the
// file and what is wrong with it.
TEST_P(DamagedEffectFile, PlaysSilenceForFortyMillisecondsWithOneWarning) {
  const DamagedCase c = GetParam();
  const std::vector<uint8_t> bytes(c.bytes < 0 ? 0 : static_cast<size_t>(c.bytes), 100);
  const auto dir = data_dir(c.bytes < 0 ? nullptr : &bytes);
  const std::filesystem::path file = *dir / "OK.SND";
  switch (c.damage) {
    case Damage::kBytes:
      break;
    case Damage::kFolder:
      std::filesystem::create_directory(file);
      break;
    case Damage::kFifo:
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
      break;
    case Damage::kLinkLoop:
      std::filesystem::create_symlink(file, file);
      break;
  }
  vpc::Machine m(dir->path());
  vpc::MachineScope scope(m);
  Listener listener;
  m.add_observer(&listener);
  testing::internal::CaptureStderr();
  play_sound_file("OK.SND");
  EXPECT_EQ(m.now(), ms(40));
  play_sound_file("OK.SND");
  EXPECT_EQ(m.now(), ms(80));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            std::string("palette-knight: OK.SND: ") + c.warning + "\n");
  EXPECT_TRUE(listener.tones.empty());
  EXPECT_EQ(listener.offs.size(), 40u);
  EXPECT_EQ(peak(listener.sound(ms(85))), 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedEffectFile,
    testing::Values(DamagedCase{"missing", Damage::kBytes, -1, "missing; read as empty"},
                    DamagedCase{"empty", Damage::kBytes, 0,
                                "file is 0 bytes, expected 21; the rest reads as 0"},
                    DamagedCase{"short", Damage::kBytes, 20,
                                "file is 20 bytes, expected 21; the rest reads as 0"},
                    DamagedCase{"folder", Damage::kFolder, -1,
                                "is a folder, not a file; read as empty"},
                    DamagedCase{"fifo", Damage::kFifo, -1, "is a FIFO, not a file; read as empty"},
                    DamagedCase{"link_loop", Damage::kLinkLoop, -1,
                                "cannot open (Too many levels of symbolic links); read as empty"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
