// SDL audio with a callback: the device's thread pulls from the speaker stream.
#include "sdl_audio.h"

#include <SDL.h>
#include <fmt/core.h>

#include <span>

#include "library_messages.h"
#include "machine/message.h"

namespace vpc {

SdlAudioOutput::SdlAudioOutput() {
  {
    // Drivers and devices that are not there are tried quietly: the outcome is said below.
    const QuietLibraryProbing probing;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec wanted{};
      wanted.freq = kSampleRate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 1;
      wanted.samples = kAudioDeviceSamples;
      wanted.callback = &SdlAudioOutput::fill;
      wanted.userdata = this;
      // No allowed changes: SDL converts to whatever the device really takes.
      device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
      if (device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
  }
  if (device_ == 0) {
    print_message(fmt::format("no sound device ({}), playing silently", SDL_GetError()));
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // stops the callbacks before the stream goes
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlAudioOutput::fill(void* self, Uint8* bytes, int length) {
  // The format is 16-bit signed native, so the buffer holds whole, aligned samples.
  const std::span<int16_t> out(reinterpret_cast<int16_t*>(bytes),
                               static_cast<size_t>(length) / sizeof(int16_t));
  auto& output = *static_cast<SdlAudioOutput*>(self);
  output.stream_->pull(out, SpeakerStream::Clock::now());
  output.gain_.apply(out);
}

}  // namespace vpc
