// A 16-bit mono PCM WAV file at the speaker's sample rate, written as the samples come. Its
// RIFF header (44 bytes, little-endian) is kept true as the file grows: written again about
// once a second of sound and whenever the file ends, a failed write included, so that a run
// killed at any moment leaves a file whose header counts all but its last second. A file that
// cannot seek (a pipe) gets one header, of unknown length, as streamed WAV has it.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace vpc {

class OutputFile;

constexpr int kWavHeaderBytes = 44;

// The header of a file holding sample_count samples.
std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t sample_count);
// The header of a stream whose length is not known when it starts: both sizes 0xFFFFFFFF.
std::array<uint8_t, kWavHeaderBytes> wav_header_of_unknown_length();

// The most samples the 32-bit sizes of the header can count: about 12.4 hours, 4 GiB.
constexpr uint32_t kMaxWavSamples = (0xFFFFFFFFu - (kWavHeaderBytes - 8)) / 2;

class WavFile {
 public:
  // Creates or truncates the file and writes a header for no samples. Throws
  // std::runtime_error when the file cannot be opened. max_samples is the most it takes.
  explicit WavFile(const std::filesystem::path& path, uint32_t max_samples = kMaxWavSamples);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Takes the samples that fit under max_samples and returns how many it took. A write that
  // fails throws MachineStop with ExitStatus::kWriteFailed (see OutputFile), the header first
  // set to count what the file kept.
  size_t append(std::span<const int16_t> samples);
  // Drops the samples from the count-th on, the header counting what is left; false, and
  // nothing done, on a file that cannot seek.
  bool cut_back(uint32_t count);
  // Writes the header for the samples appended and closes the file.
  void finish();
  uint32_t samples() const { return samples_; }
  bool full() const { return samples_ == max_samples_; }
  const std::filesystem::path& path() const;

 private:
  void write_header();
  // The header counting the samples the file kept after a failed write.
  void settle_after_failure();

  std::unique_ptr<OutputFile> out_;
  uint32_t max_samples_;
  uint32_t samples_ = 0;
  uint32_t samples_in_header_ = 0;
};

}  // namespace vpc
