// Counter 2 of the 8254 interval timer as a pure state machine over its own clock: control
// words, count bytes and the gate come in at clock numbers, the output level changes at clock
// numbers. The speaker renderer asks it for the next change and turns the levels into sound.
#pragma once
#include <cstdint>
#include <limits>

#include "machine/speaker_ports.h"

namespace vpc {

// Clock number k falls at k / kPitHz seconds.
class PitChannel {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // A byte written to port 0x43 (words for the other counters and latch commands are ignored).
  void control(int64_t clock, uint8_t word);
  // A byte written to port 0x42.
  void write(int64_t clock, uint8_t byte);
  // The gate input, bit 0 of port 0x61.
  void set_gate(int64_t clock, bool high);

  // The clock number of the next scheduled change, or kNever.
  int64_t next_event() const { return next_; }
  // Handles the change due at next_event().
  void run_event();
  bool output() const { return out_; }

 private:
  void load(int64_t clock);
  void count_written(int64_t clock, uint32_t value);

  uint8_t mode_ = 3;
  uint8_t access_ = 3;  // 1 low byte only, 2 high byte only, 3 low then high
  bool bcd_ = false;
  bool high_byte_next_ = false;
  uint8_t low_byte_ = 0;
  bool has_count_ = false;  // a count was written since the last control word
  uint32_t reload_ = 0;     // the count register
  uint32_t count_ = 0;      // the count in use
  bool reload_pending_ = false;
  int64_t paused_remaining_ = 0;  // mode 0 with the gate low: clocks left to terminal count
  bool gate_ = false;
  bool out_ = true;
  int64_t next_ = kNever;
};

}  // namespace vpc
