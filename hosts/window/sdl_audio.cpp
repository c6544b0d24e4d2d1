// SDL audio in queue mode: no callback thread; the game thread pushes each refresh's samples.
#include "sdl_audio.h"

#include <SDL.h>
#include <fmt/core.h>

#include <algorithm>

#include "machine/message.h"

namespace vpc {

AudioQueuePlan plan_audio_queue(size_t queued, size_t fresh) {
  const size_t lead = queued == 0 ? kAudioPrebufferSamples : 0;
  const size_t total = queued + lead + fresh;
  const size_t excess = total > kAudioMaxQueuedSamples ? total - kAudioMaxQueuedSamples : 0;
  return {lead, std::min(excess, fresh)};
}

SdlAudioOutput::SdlAudioOutput() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = kAudioDeviceSamples;
    // No allowed changes: SDL converts to whatever the device really takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (device_ == 0) {
    print_message(fmt::format("no sound device ({}), playing silently", SDL_GetError()));
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::port_write(Ticks t, uint16_t port, uint8_t value) {
  if (device_ != 0) renderer_.port_write(t, port, value);
}

void SdlAudioOutput::play_until(Ticks t) {
  if (device_ == 0) return;
  samples_.clear();
  renderer_.render_until(t, samples_);
  const size_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(int16_t);
  const AudioQueuePlan plan = plan_audio_queue(queued, samples_.size());
  samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(plan.skip));
  samples_.insert(samples_.begin(), plan.lead_silence, 0);
  if (samples_.empty()) return;
  SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(int16_t)));
}

}  // namespace vpc
