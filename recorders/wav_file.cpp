// The WAV container: RIFF, a 16-byte "fmt " chunk for PCM, then the "data" chunk.
#include "recorders/wav_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/machine.h"
#include "output_file.h"
#include "sound/speaker_renderer.h"

namespace vpc {

namespace {

constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBytesPerSample = kBitsPerSample / 8;
// The header is written again once this many samples have come since it was last written.
constexpr uint32_t kHeaderEverySamples = kSampleRate;

void put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* at, uint32_t v) {
  put16(at, static_cast<uint16_t>(v));
  put16(at + 2, static_cast<uint16_t>(v >> 16));
}

std::array<uint8_t, kWavHeaderBytes> header_with_sizes(uint32_t riff_bytes, uint32_t data_bytes) {
  std::array<uint8_t, kWavHeaderBytes> h{};
  std::memcpy(&h[0], "RIFF", 4);
  put32(&h[4], riff_bytes);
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

}  // namespace

std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t sample_count) {
  const uint32_t data_bytes = sample_count * kBytesPerSample;
  return header_with_sizes(kWavHeaderBytes - 8 + data_bytes, data_bytes);
}

std::array<uint8_t, kWavHeaderBytes> wav_header_of_unknown_length() {
  return header_with_sizes(0xFFFFFFFFu, 0xFFFFFFFFu);
}

WavFile::WavFile(const std::filesystem::path& path, uint32_t max_samples)
    : out_(std::make_unique<OutputFile>(path)),
      max_samples_(std::min(max_samples, kMaxWavSamples)) {
  // A pipe's reader has the header before any sample, and it can never be corrected: it says
  // "length unknown", which players read as "until the stream ends".
  out_->write(out_->seekable() ? wav_header(0) : wav_header_of_unknown_length());
}

WavFile::~WavFile() = default;

const std::filesystem::path& WavFile::path() const {
  return out_->path();
}

size_t WavFile::append(std::span<const int16_t> samples) {
  if (out_->failed()) return 0;  // told once already; the header counts what the file kept
  const size_t count = std::min<size_t>(samples.size(), max_samples_ - samples_);
  if (count == 0) return 0;
  std::vector<uint8_t> bytes(count * kBytesPerSample);
  for (size_t i = 0; i < count; ++i) put16(&bytes[i * 2], static_cast<uint16_t>(samples[i]));
  try {
    out_->write(bytes);
    samples_ += static_cast<uint32_t>(count);
    if (samples_ - samples_in_header_ >= kHeaderEverySamples) write_header();
  } catch (const MachineStop&) {
    settle_after_failure();
    throw;
  }
  return count;
}

bool WavFile::cut_back(uint32_t count) {
  if (out_->failed() || count >= samples_) return !out_->failed();
  if (!out_->cut_back(kWavHeaderBytes + uint64_t{count} * kBytesPerSample)) return false;
  samples_ = count;
  samples_in_header_ = std::min(samples_in_header_, count);
  return true;
}

void WavFile::finish() {
  try {
    write_header();
    out_->close();
  } catch (const MachineStop&) {
    settle_after_failure();
    throw;
  }
}

// The samples go into the file before the header that counts them, so that the header never
// counts more than the file holds.
void WavFile::write_header() {
  if (!out_->seekable() || out_->failed()) return;
  out_->flush();
  out_->rewrite_start(wav_header(samples_));
  samples_in_header_ = samples_;
}

void WavFile::settle_after_failure() {
  if (out_->bytes_in_file() < kWavHeaderBytes) return;
  const uint64_t kept = (out_->bytes_in_file() - kWavHeaderBytes) / kBytesPerSample;
  out_->rewrite_start(wav_header(static_cast<uint32_t>(kept)));
}

}  // namespace vpc
