// The PC speaker's sound: PIT channel 2 and port 0x61 modelled from their stamped writes and
// rendered band-limited into 48000 Hz 16-bit mono samples.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/emulated_time.h"

namespace vpc {

constexpr int kSampleRate = 48000;
// The sound lags its port writes by this many samples: each band-limited step is centred this
// far after the write, so every sample is final when render_until returns.
constexpr int kSpeakerLatencySamples = 24;

class SpeakerRenderer {
 public:
  SpeakerRenderer();
  ~SpeakerRenderer();
  // A copy renders on exactly as the original would: what a host keeps with a state of the
  // machine, to go back to it.
  SpeakerRenderer(const SpeakerRenderer& other);
  SpeakerRenderer& operator=(const SpeakerRenderer& other);

  // A write to port 0x42, 0x43 or 0x61 at emulated time t (non-decreasing).
  void port_write(Ticks t, uint16_t port, uint8_t value);
  // Appends the samples covering emulated time up to `until` (exclusive) to out.
  void render_until(Ticks until, std::vector<int16_t>& out);

  // The renderer as bytes, appended to out, for a state kept outside this object (a libretro
  // core's, which may be loaded by another process of the same build), and back: restore
  // renders on exactly as the renderer that saved them would. Bytes that are not such a state
  // are refused (false) and the renderer is left as it was.
  void save(std::vector<uint8_t>& out) const;
  bool restore(std::span<const uint8_t> in);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace vpc
