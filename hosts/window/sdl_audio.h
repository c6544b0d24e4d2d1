// The speaker through the sound card: the stamped speaker port writes rendered at 48000 Hz and
// queued to SDL at every refresh from the game's own thread. The queue is kept short so sound
// follows the picture; without a sound device the game plays silently.
#pragma once
#include <SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/emulated_time.h"
#include "sound/speaker_renderer.h"

namespace vpc {

// The device's own buffer: 512 samples, about 10.7 ms at 48000 Hz.
constexpr int kAudioDeviceSamples = 512;
// Silence put ahead of the samples when the queue has run dry, so that the next refreshes'
// samples (one every 1/70 s) arrive before the device needs them: about 21 ms.
constexpr size_t kAudioPrebufferSamples = 1024;
// The most the queue may hold, about 60 ms; beyond it, samples are dropped.
constexpr size_t kAudioMaxQueuedSamples = 2880;

struct AudioQueuePlan {
  size_t lead_silence;  // samples of silence to queue first
  size_t skip;          // samples to drop from the front of the new ones
  bool operator==(const AudioQueuePlan&) const = default;
};

// What to queue when `fresh` new samples arrive and `queued` samples are still waiting.
AudioQueuePlan plan_audio_queue(size_t queued, size_t fresh);

class SdlAudioOutput {
 public:
  // Opens the sound device; without one it prints a line on standard error and stays silent.
  SdlAudioOutput();
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  void port_write(Ticks t, uint16_t port, uint8_t value);
  // Renders the sound up to emulated time t and queues it.
  void play_until(Ticks t);

 private:
  SDL_AudioDeviceID device_ = 0;
  SpeakerRenderer renderer_;
  std::vector<int16_t> samples_;
};

}  // namespace vpc
