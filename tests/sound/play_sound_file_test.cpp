// play_sound_file on the virtual PC: the twenty notes it starts and stops, their timing on the
// machine's clock, the sound they make, and what a missing, short or long file plays.
#include <gtest/gtest.h>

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

struct DamagedCase {
  const char* name;
  int bytes;  // -1: no file
  const char* warning;
};

class DamagedEffectFile : public testing::TestWithParam<DamagedCase> {};

// The game goes on: the effect plays silence for its 40 ms and warns once per run. Each case
// runs in a fresh process, so that its warning is the run's first.
TEST_P(DamagedEffectFile, PlaysSilenceForFortyMillisecondsWithOneWarning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const DamagedCase c = GetParam();
  const std::vector<uint8_t> bytes(c.bytes < 0 ? 0 : static_cast<size_t>(c.bytes), 100);
  // The folder is made in the child, which removes it before it exits.
  auto twice_silently = [&] {
    bool silent, timed;
    {
      const auto dir = data_dir(c.bytes < 0 ? nullptr : &bytes);
      Played first, second;
      play(dir->path(), first);
      play(dir->path(), second);
      silent = first.listener.tones.empty() && second.listener.tones.empty() &&
               peak(first.listener.sound(ms(45))) == 0.0;
      timed = first.took == ms(40) && second.took == ms(40) && first.listener.offs.size() == 20u;
    }
    std::exit(silent && timed ? 0 : 1);
  };
  EXPECT_EXIT(twice_silently(), testing::ExitedWithCode(0),
              std::string("^palette-knight: OK\\.SND: ") + c.warning + "\n$");
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedEffectFile,
    testing::Values(
        DamagedCase{"missing", -1, "missing, the hit effect plays silence"},
        DamagedCase{"empty", 0, "file is 0 bytes, expected 21; the hit effect plays silence"},
        DamagedCase{"short", 20, "file is 20 bytes, expected 21; the hit effect plays silence"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
