// Hand-made PCX files: a header with the fields the decoder reads, a code stream and a palette.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

struct PcxFile {
  int16_t x_max = 319;
  int16_t y_max = 199;
  int16_t x_min = 0;
  int16_t y_min = 0;
  uint16_t bytes_per_line = 320;
  std::vector<uint8_t> stream;
  uint8_t marker = 0x0C;
  std::array<uint8_t, 768> palette{};
};

inline void put_word(std::vector<uint8_t>& bytes, int offset, int value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline std::vector<uint8_t> pcx_bytes(const PcxFile& file) {
  std::vector<uint8_t> bytes(128 + file.stream.size() + 1 + 768, 0);
  bytes[0] = 0x0A;  // manufacturer
  bytes[1] = 5;     // version
  bytes[2] = 1;     // run-length encoding
  bytes[3] = 8;     // bits per pixel
  put_word(bytes, 4, file.x_min);
  put_word(bytes, 6, file.y_min);
  put_word(bytes, 8, file.x_max);
  put_word(bytes, 10, file.y_max);
  bytes[65] = 1;  // planes
  put_word(bytes, 66, file.bytes_per_line);
  std::copy(file.stream.begin(), file.stream.end(), bytes.begin() + 128);
  bytes[128 + file.stream.size()] = file.marker;
  std::copy(file.palette.begin(), file.palette.end(), bytes.end() - 768);
  return bytes;
}

// Run-length codes for a line of pixels: runs of up to 63 equal values, and values that
// cannot stand alone (0xC0 and up) as runs of one.
inline std::vector<uint8_t> encode_line(const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i < pixels.size();) {
    size_t run = 1;
    while (i + run < pixels.size() && run < 63 && pixels[i + run] == pixels[i]) run++;
    if (run == 1 && pixels[i] < 0xC0) {
      codes.push_back(pixels[i]);
    } else {
      codes.push_back(static_cast<uint8_t>(0xC0 | run));
      codes.push_back(pixels[i]);
    }
    i += run;
  }
  return codes;
}

// A picture of width x height pixels given by value(x, y), each line encoded on its own.
template <class Value>
std::vector<uint8_t> encode_picture(int width, int height, Value value) {
  std::vector<uint8_t> stream;
  for (int y = 0; y < height; y++) {
    std::vector<uint8_t> line;
    for (int x = 0; x < width; x++) line.push_back(static_cast<uint8_t>(value(x, y)));
    std::vector<uint8_t> codes = encode_line(line);
    stream.insert(stream.end(), codes.begin(), codes.end());
  }
  return stream;
}
