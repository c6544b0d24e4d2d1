// The speaker through the sound card: SDL's device calls back for samples on its own thread
// and takes them from the SpeakerStream that the game's thread fills at every refresh. Without
// a sound device the game plays silently.
#pragma once
#include <SDL_audio.h>

#include <memory>

#include "player/output_gain.h"
#include "speaker_stream.h"

namespace vpc {

// The device's own buffer: 512 samples, about 10.7 ms at 48000 Hz.
constexpr int kAudioDeviceSamples = 512;

class SdlAudioOutput {
 public:
  // Opens the sound device; without one it prints a line on standard error and stays silent.
  SdlAudioOutput();
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool open() const { return device_ != 0; }
  // The stream the device plays; written only from the game's thread.
  SpeakerStream& stream() { return *stream_; }
  // The level the device plays at (the volume; 0 when muted or paused), reached smoothly. It
  // scales only what the device plays, never the stream's samples.
  void set_gain(float gain) { gain_.set_target(gain); }

 private:
  static void SDLCALL fill(void* self, Uint8* bytes, int length);

  std::unique_ptr<SpeakerStream> stream_ = std::make_unique<SpeakerStream>();
  OutputGain gain_;  // applied on the device's thread
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace vpc
