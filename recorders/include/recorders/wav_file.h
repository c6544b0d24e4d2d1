// A 16-bit mono PCM WAV file at the speaker's sample rate, written as the samples come and
// given its RIFF header (44 bytes, little-endian) when it is finished.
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

class WavFile {
 public:
  // Creates or truncates the file and writes a header for no samples. Throws
  // std::runtime_error when the file cannot be opened.
  explicit WavFile(const std::filesystem::path& path);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // A write that fails throws MachineStop with ExitStatus::kWriteFailed (see OutputFile).
  void append(std::span<const int16_t> samples);
  // Writes the header for the samples appended and closes the file.
  void finish();

 private:
  std::unique_ptr<OutputFile> out_;
  uint32_t samples_ = 0;
};

}  // namespace vpc
