// The machine's I/O ports, interrupt flag, BIOS video call, interrupt vectors and the speaker
// services built on the ports, as the game reaches them.
#include <fmt/format.h>

#include "machine_state.h"

namespace vpc {

void Machine::out(uint16_t port, uint8_t value) {
  State& s = *s_;
  switch (port) {
    case kPortPicCommand:
      if (value == kEndOfInterrupt) s.keyboard.acknowledge();
      return;
    case kPortPitChannel2:
      s.speaker.pit_channel2 = value;
      break;
    case kPortPitControl:
      s.speaker.pit_control = value;
      break;
    case kPortSpeakerControl:
      s.speaker.control = value;
      break;
    case kPortDacWriteIndex:
      s.vga.set_write_index(value);
      if (value == 0) s.report([&](MachineObserver& o) { o.on_palette_upload(s.now); });
      return;
    case kPortDacData:
      s.vga.write_data(value);
      advance(kDacWriteTicks);
      return;
    default:
      return;  // nothing else is wired up
  }
  // Only the speaker's ports get here: their sound is made from these stamped writes.
  s.report([&](MachineObserver& o) { o.on_speaker_port(s.now, port, value); });
}

uint8_t Machine::in(uint16_t port) {
  const State& s = *s_;
  switch (port) {
    case kPortKeyboardData:
      return s.keyboard.data();
    case kPortPitChannel2:
      return s.speaker.pit_channel2;
    case kPortPitControl:
      return s.speaker.pit_control;
    case kPortSpeakerControl:
      return s.speaker.control;
    case kPortDacWriteIndex:
      return s.vga.write_index();
    default:
      return 0xFF;  // an open bus reads all ones
  }
}

void Machine::set_interrupt_flag(bool enabled) {
  s_->interrupt_flag = enabled;
}

void Machine::bios_video(uint16_t ax) {
  const auto function = static_cast<uint8_t>(ax >> 8);
  const auto al = static_cast<uint8_t>(ax);
  if (function != 0) return;
  // Bit 7 of AL asks the BIOS to keep the frame memory as it is.
  const auto mode = static_cast<uint8_t>(al & 0x7F);
  if (mode != kModeGraphics && mode != kModeText) {
    fail(fmt::format("video mode 0x{:02X} is not provided (only 0x13 and 0x03)", mode));
  }
  s_->vga.set_mode(mode, (al & 0x80) != 0);
  s_->report([&](MachineObserver& o) { o.on_mode(s_->now, mode); });
}

InterruptHandler Machine::get_vector(uint8_t n) const {
  return s_->vectors[n];
}

void Machine::set_vector(uint8_t n, InterruptHandler handler) {
  s_->vectors[n] = handler;
  const bool game_handler = handler != &Machine::bios_keyboard_handler;
  s_->report([&](MachineObserver& o) { o.on_vector(s_->now, n, game_handler); });
}

void Machine::bios_keyboard_handler() {
  Machine& machine = current_machine();
  machine.s_->bios_keys.take_scan_code(machine.in(kPortKeyboardData));
  machine.out(kPortPicCommand, kEndOfInterrupt);
}

void Machine::start_tone(uint16_t value) {
  if (value < kLowestSoundingValue) return;
  if ((in(kPortSpeakerControl)&kSpeakerGateAndData) == 0) {
    out(kPortSpeakerControl, in(kPortSpeakerControl) | kSpeakerGateAndData);
    out(kPortPitControl, kPitChannel2SquareWave);
  }
  const auto divisor = static_cast<uint16_t>(kPitHz / value);
  out(kPortPitChannel2, static_cast<uint8_t>(divisor & 0xFF));
  out(kPortPitChannel2, static_cast<uint8_t>(divisor >> 8));
  s_->report([&](MachineObserver& o) { o.on_tone(s_->now, value, divisor); });
}

void Machine::stop_tone() {
  out(kPortSpeakerControl, in(kPortSpeakerControl) & static_cast<uint8_t>(~kSpeakerGateAndData));
  s_->report([&](MachineObserver& o) { o.on_tone_off(s_->now); });
}

}  // namespace vpc
