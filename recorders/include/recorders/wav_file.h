// A 16-bit mono PCM WAV file at the speaker's sample rate, written as the samples come and
// given its RIFF header (44 bytes, little-endian) when it is finished.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace vpc {

constexpr int kWavHeaderBytes = 44;

// The header of a file holding sample_count samples.
std::array<uint8_t, kWavHeaderBytes> wav_header(uint32_t sample_count);

class WavFile {
 public:
  // Creates or truncates the file; a failure is kept and reported by finish().
  explicit WavFile(const std::filesystem::path& path);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  void append(std::span<const int16_t> samples);
  // Writes the header and closes the file. Returns the first failure's reason, or "".
  std::string finish();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  uint32_t samples_ = 0;
  std::string error_;
};

}  // namespace vpc
