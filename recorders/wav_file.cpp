// The WAV container: RIFF, a 16-byte "fmt " chunk for PCM, then the "data" chunk.
#include "recorders/wav_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "output_file.h"
#include "sound/speaker_renderer.h"

namespace vpc {

namespace {

constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBytesPerSample = kBitsPerSample / 8;
// The RIFF sizes are 32-bit: samples beyond what they can count (about 12 hours) are dropped.
constexpr uint32_t kMaxSamples = (0xFFFFFFFFu - (kWavHeaderBytes - 8)) / kBytesPerSample;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
  put16(at, static_cast<uint16_t>(v));
  put16(at + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t sample_count) {
  const uint32_t data_bytes = sample_count * kBytesPerSample;
  std::array<uint8_t, kWavHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put32(&h[4], kWavHeaderBytes - 8 + data_bytes);
  std::memcpy(&h[8], "WAVE", 4);
  std::memcpy(&h[12], "fmt ", 4);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], kChannels);
  put32(&h[24], kSampleRate);
  put32(&h[28], kSampleRate * kChannels * kBytesPerSample);
  put16(&h[32], kChannels * kBytesPerSample);
  put16(&h[34], kBitsPerSample);
  std::memcpy(&h[36], "data", 4);
  put32(&h[40], data_bytes);
  return h;
}

WavFile::WavFile(const std::filesystem::path& path) : out_(std::make_unique<OutputFile>(path)) {
  out_->write(wav_header(0));
}

WavFile::~WavFile() = default;

void WavFile::append(std::span<const int16_t> samples) {
  const size_t count = std::min<size_t>(samples.size(), kMaxSamples - samples_);
  if (count == 0) return;
  std::vector<uint8_t> bytes(count * kBytesPerSample);
  for (size_t i = 0; i < count; ++i) put16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
  out_->write(bytes);
  samples_ += static_cast<uint32_t>(count);
}

void WavFile::finish() {
  out_->rewrite_start(wav_header(samples_));
  out_->close();
}

}  // namespace vpc
