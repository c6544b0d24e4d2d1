// The speaker's registers as the game programs them: PIT channel 2 (data port 0x42, control
// port 0x43) and the gate and speaker-data bits of port 0x61. The machine keeps each port's
// last write; the sound is made from the stamped writes by the speaker renderer.
#pragma once
#include <cstdint>

namespace vpc {

constexpr uint32_t kPitHz = 1'193'181;
constexpr uint8_t kSpeakerGateAndData = 0x03;     // port 0x61 bits 0 and 1
constexpr uint8_t kPitChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint16_t kLowestSoundingValue = 19;     // start_tone ignores values up to 18

struct SpeakerPorts {
  uint8_t pit_channel2 = 0;
  uint8_t pit_control = 0;
  uint8_t control = 0;  // port 0x61
};

}  // namespace vpc
