// The speaker for a sound device that pulls its samples: at each refresh the game's thread
// renders the stamped port writes up to the refresh and queues the samples; the device's
// callback takes them from the queue. The queue is held a short, fixed time ahead of the
// device, so that a port write is heard about kLeadSamples after its emulated time falls due
// on the wall clock. A device that runs a little fast or slow against the wall clock is
// followed by adding or dropping samples only while the speaker is silent, so no sound is cut.
// In slow motion the samples are stretched to the wall time they take (sound_stretch.h): the
// queue's lead and its numbering stay in the device's samples.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "machine/emulated_time.h"
#include "sample_ring.h"
#include "sound/speaker_renderer.h"
#include "sound_stretch.h"

namespace vpc {

class SpeakerStream {
 public:
  using Clock = std::chrono::steady_clock;
  // Samples still queued when a refresh falls due: 18.5 ms at 48000 Hz. It covers the device's
  // own buffer and the time the game's thread spends presenting before it queues again.
  static constexpr int64_t kLeadSamples = 888;
  // How far the queue may drift from the lead before silence is added (below) or dropped
  // (above): 1.5 ms and 4 ms.
  static constexpr int64_t kSlackBelow = 72;
  static constexpr int64_t kSlackAbove = 192;
  static constexpr size_t kCapacity = 8192;  // about 170 ms, a refresh at a quarter speed and more

  struct Counts {
    uint64_t underruns = 0;        // device pulls that found the queue short (not at the start, nor
                                   // while the game rests in silence)
    uint64_t silence_added = 0;    // samples of silence added to catch up with the device
    uint64_t silence_dropped = 0;  // samples of silence dropped to let the device catch up
    uint64_t overflowed = 0;       // samples that found the queue full
  };

  // Game thread: a write to port 0x42, 0x43 or 0x61 at emulated time t (non-decreasing).
  void port_write(Ticks t, uint16_t port, uint8_t value);
  // Game thread: renders up to emulated time `until`, which falls due on the wall clock at
  // `due`, and queues the samples.
  void feed(Ticks until, Clock::time_point due, Clock::time_point now);
  // Game thread: the emulated time fed from now on passes at `percent` of the wall clock's
  // pace (1 to 100).
  void set_speed(int percent) { stretch_.set_speed(percent); }
  // Game thread: renders up to emulated time `until` and queues nothing: time that passes
  // unheard (a frame advance in a pause).
  void skip(Ticks until);
  // Device thread: fills `out`, with silence where the queue has run dry.
  void pull(std::span<int16_t> out, Clock::time_point now);

  // Game thread: the speaker is off (port 0x61 bit 1 clear) and the last samples queued were
  // silence, so nothing will sound until the game writes to the speaker again.
  bool silent() const { return !speaker_on_ && last_feed_silent_; }
  // Game thread: the game rests in silence and will not queue for a while; the device running
  // dry meanwhile is no dropout. The next feed ends the rest.
  void rest() { resting_.store(true, std::memory_order_release); }

  Counts counts() const;

  // Game thread: where the sound stands at a state of the machine, and going back to it. The
  // first samples after going back are eased from the last one queued, so the jump from the
  // sound given up to the sound gone back to never clicks.
  struct Place {
    SpeakerRenderer renderer;
    bool speaker_on;
  };
  Place place() const { return {renderer_, speaker_on_}; }
  void go_back(const Place& place);

 private:
  // Where the device is in the queue's numbering of samples at wall time `at`.
  int64_t device_position(Clock::time_point now, Clock::time_point at) const;

  // Samples over which the sound after going back is eased in (2 ms).
  static constexpr int kEaseSamples = 96;
  void ease(std::vector<int16_t>& samples);

  SpeakerRenderer renderer_;
  int16_t last_sample_ = 0;   // the last sample queued
  int eased_ = kEaseSamples;  // samples eased since going back
  int ease_from_ = 0;         // the gap between the last sample and the first after going back
  SoundStretch stretch_;
  SampleRing ring_{kCapacity};
  std::vector<int16_t> rendered_;  // samples of emulated time
  std::vector<int16_t> batch_;     // the same over the wall time they take
  int64_t pushed_ = 0;             // game thread only
  bool speaker_on_ = false;
  bool last_feed_silent_ = true;
  std::atomic<bool> started_{false};
  std::atomic<bool> resting_{false};

  // The device's last pull: when, how many samples it asked for, and how many queued samples
  // it has taken in all. Written by the device thread, read by the game thread.
  mutable std::mutex pull_mutex_;
  bool pulled_ = false;
  Clock::time_point pull_time_;
  int64_t asked_ = 0;
  int64_t taken_ = 0;

  std::atomic<uint64_t> underruns_{0};
  uint64_t silence_added_ = 0;
  uint64_t silence_dropped_ = 0;
  uint64_t overflowed_ = 0;
};

}  // namespace vpc
