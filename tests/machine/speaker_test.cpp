// The speaker services: start_tone's exact port sequence and divisor, stop_tone's bits.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "support/platform_test_support.h"

namespace vpc {
namespace {

// Port writes and tone events as "port value" / "tone value divisor" in hex.
class SpeakerLog : public MachineObserver {
 public:
  // Port writes and tone events share one list, so a comparison also checks their order relative
  // to each other.
  void on_speaker_port(Ticks, uint16_t port, uint8_t value) override {
    lines.push_back(fmt(port) + " " + fmt(value));
  }
  void on_tone(Ticks, uint16_t value, uint16_t divisor) override {
    lines.push_back("tone " + std::to_string(value) + " " + std::to_string(divisor));
  }
  void on_tone_off(Ticks) override { lines.push_back("off"); }
  std::vector<std::string> lines;

 private:
  static std::string fmt(int v) {
    // The width of 2 is a minimum: a value of 3 becomes "03", while a 16-bit port needs at most
    // four digits and fits with its terminator.
    char text[8];
    std::snprintf(text, sizeof text, "%02x", v);
    return text;
  }
};

TEST(Speaker, StartToneOpensTheGateOnceThenLoadsTheDivisorLowByteFirst) {
  Machine machine;
  SpeakerLog log;
  machine.add_observer(&log);
  machine.start_tone(1000);  // 1193181 / 1000 = 1193 = 0x04A9
  // With the gate open, neither port 61 nor port 43 is written again; only the two divisor bytes
  // go out, 97 and then 0a.
  machine.start_tone(440);   // 2711 = 0x0A97, the gate already open
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"61 03", "43 b6", "42 a9", "42 04", "tone 1000 1193", "42 97",
                                      "42 0a", "tone 440 2711"}));
  EXPECT_EQ(machine.in(kPortSpeakerControl), 0x03);
}

TEST(Speaker, StartToneKeepsTheOtherBitsOfPort61AndLeavesAHalfOpenGate) {
  Machine machine;
  SpeakerLog log;
  machine.add_observer(&log);
  // Opening the gate must add bits 0 and 1 to what is there: 0x4C | 0x03 = 0x4F.
  machine.out(kPortSpeakerControl, 0x4C);
  machine.start_tone(19);  // 62799 = 0xF54F
  machine.out(kPortSpeakerControl, 0x01);
  machine.start_tone(65535);  // 18 = 0x0012: only bit 0 was set, so nothing reopens
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"61 4c", "61 4f", "43 b6", "42 4f", "42 f5", "tone 19 62799",
                                      "61 01", "42 12", "42 00", "tone 65535 18"}));
}

TEST(Speaker, ValuesUpTo18DoNothing) {
  Machine machine;
  SpeakerLog log;
  machine.add_observer(&log);
  // 1193181 / 18 is 66287, too large for the 16-bit divisor. 19 is the first value that fits, with
  // 62799.
  for (uint16_t v : {0, 1, 18}) machine.start_tone(v);
  EXPECT_TRUE(log.lines.empty());
}

TEST(Speaker, StopToneClearsBits0And1Only) {
  Machine machine;
  SpeakerLog log;
  machine.add_observer(&log);
  machine.out(kPortSpeakerControl, 0xCF);
  machine.stop_tone();
  // 0xCF & ~0x03 = 0xCC. The log then shows the port write coming before the off event.
  EXPECT_EQ(machine.in(kPortSpeakerControl), 0xCC);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"61 cf", "61 cc", "off"}));
}

}  // namespace
}  // namespace vpc
