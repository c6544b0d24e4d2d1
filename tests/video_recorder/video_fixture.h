// The small program the video tests record, and the files of one recorded run: pictures that
// change on most refreshes and are held, every palette index on screen (the default palette
// repeats colours, and eight entries more are made black, two after them the darkest blues),
// a colour changed and put back, and a 1 kHz tone from 100 to 296 ms.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace video_test {

constexpr double kToneStartSeconds = 0.100;
constexpr double kToneEndSeconds = 0.296;

void pictures_and_a_tone();

// A picture of --capture: its emulated time in whole ms (from its name) and its pixels as RGB.
struct CapturedPicture {
  int64_t ms = 0;
  std::vector<uint8_t> rgb;
};

std::vector<CapturedPicture> read_capture(const std::filesystem::path& folder);

// The samples of a WAV written by --wav.
std::vector<int16_t> read_wav_samples(const std::filesystem::path& path);

}  // namespace video_test
