// Counter 2 of the 8254. Modes 3 (square wave), 2 (rate generator) and 0 (interrupt on terminal
// count) are modelled, 6 and 7 being the chip's aliases of 2 and 3; in the one-shot modes 1, 4 and
// 5, which the speaker never uses, the output stays high.
#include "sound/pit_channel.h"

#include <algorithm>

namespace vpc {

namespace {

// A count of 0 stands for the largest count: 65536 in binary, 10000 in decimal.
uint32_t count_value(uint16_t written, bool bcd) {
  if (!bcd) return written == 0 ? 65536u : written;
  uint32_t value = 0;
  for (int shift = 12; shift >= 0; shift -= 4) value = value * 10 + ((written >> shift) & 0xF);
  return value == 0 ? 10000u : value;
}

// Counts of 1, which the chip does not allow in modes 2 and 3, run as 2.
uint32_t usable(uint32_t count) {
  return std::max<uint32_t>(count, 2);
}

// An odd count in mode 3 keeps the output high one clock longer than low.
int64_t high_half(uint32_t count) {
  return (usable(count) + 1) / 2;
}
int64_t low_half(uint32_t count) {
  return usable(count) / 2;
}

}  // namespace

void PitChannel::control(int64_t /*clock*/, uint8_t word) {
  const int counter = word >> 6;
  const int access = (word >> 4) & 3;
  if (counter != 2 || access == 0) return;
  access_ = static_cast<uint8_t>(access);
  mode_ = static_cast<uint8_t>((word >> 1) & 7);
  if (mode_ >= 6) mode_ = static_cast<uint8_t>(mode_ - 4);
  bcd_ = (word & 1) != 0;
  high_byte_next_ = false;
  has_count_ = false;
  reload_pending_ = false;
  paused_remaining_ = 0;
  next_ = kNever;
  out_ = mode_ != 0;
}

void PitChannel::write(int64_t clock, uint8_t byte) {
  switch (access_) {
    case 1:
      count_written(clock, count_value(byte, bcd_));
      break;
    case 2:
      count_written(clock, count_value(static_cast<uint16_t>(byte << 8), bcd_));
      break;
    default:
      if (!high_byte_next_) {
        low_byte_ = byte;
        high_byte_next_ = true;
        // In mode 0 the first byte of a two-byte count stops the counter and drops the output.
        if (mode_ == 0) {
          out_ = false;
          next_ = kNever;
          paused_remaining_ = 0;
        }
        return;
      }
      high_byte_next_ = false;
      count_written(clock, count_value(static_cast<uint16_t>(low_byte_ | byte << 8), bcd_));
  }
}

// A complete count reaches the count register. The first one after a control word is loaded on
// the next clock; later ones in modes 2 and 3 wait for the end of the running period or
// half-cycle, so rewriting the count alone never restarts the wave.
void PitChannel::count_written(int64_t clock, uint32_t value) {
  reload_ = value;
  const bool first = !has_count_;
  has_count_ = true;
  if (mode_ == 0) {
    load(clock + 1);
  } else if (mode_ == 2 || mode_ == 3) {
    if (first && gate_) {
      load(clock + 1);
    } else {
      reload_pending_ = true;
    }
  }
}

void PitChannel::set_gate(int64_t clock, bool high) {
  if (high == gate_) return;
  gate_ = high;
  if (mode_ == 0) {
    // The gate pauses and resumes the count without reloading it.
    if (!high && next_ != kNever) {
      paused_remaining_ = next_ - clock;
      next_ = kNever;
    } else if (high && paused_remaining_ > 0) {
      next_ = clock + paused_remaining_;
      paused_remaining_ = 0;
    }
  } else if (mode_ == 2 || mode_ == 3) {
    // Gate low forces the output high and stops the count; a rising gate restarts it.
    if (!high) {
      out_ = true;
      next_ = kNever;
    } else if (has_count_) {
      load(clock + 1);
    }
  }
}

void PitChannel::load(int64_t clock) {
  count_ = reload_;
  reload_pending_ = false;
  switch (mode_) {
    case 0:
      out_ = false;
      if (gate_) {
        next_ = clock + count_;
      } else {
        paused_remaining_ = count_;
        next_ = kNever;
      }
      break;
    case 2:
      out_ = true;
      next_ = clock + usable(count_) - 1;
      break;
    case 3:
      out_ = true;
      next_ = clock + high_half(count_);
      break;
    default:
      next_ = kNever;
  }
}

void PitChannel::run_event() {
  switch (mode_) {
    case 0:
      out_ = true;
      next_ = kNever;
      break;
    case 2:
      // The output drops for the last clock of each period; the count reloads as it rises.
      if (out_) {
        out_ = false;
        next_ += 1;
      } else {
        out_ = true;
        if (reload_pending_) count_ = reload_;
        reload_pending_ = false;
        next_ += usable(count_) - 1;
      }
      break;
    case 3:
      out_ = !out_;
      if (reload_pending_) count_ = reload_;
      reload_pending_ = false;
      next_ += out_ ? high_half(count_) : low_half(count_);
      break;
    default:
      next_ = kNever;
  }
}

}  // namespace vpc
