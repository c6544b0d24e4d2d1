// PCX and sprite encoders and the file writer.
#include "tools/assetgen/data_files.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace assetgen {
namespace {

void put16(uint8_t* at, int value) {
  at[0] = static_cast<uint8_t>(value & 0xFF);
  at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> encode_pcx(const Image& picture, const Palette& palette) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;        // manufacturer: ZSoft
  out[1] = 5;         // version 3.0, with a 256-colour palette
  out[2] = 1;         // run-length encoding
  out[3] = 8;         // bits per pixel
  put16(&out[4], 0);  // xmin, ymin, xmax, ymax
  put16(&out[6], 0);
  put16(&out[8], width - 1);
  put16(&out[10], height - 1);
  put16(&out[12], 72);  // resolution
  put16(&out[14], 72);
  out[65] = 1;             // one plane
  put16(&out[66], width);  // bytes per line (even, no padding)
  put16(&out[68], 1);      // colour palette

  // Runs stop at the end of each line and hold at most 63 pixels; a single pixel of value
  // 0xC0 or more must still be written as a run of one, or it would read as a run code.
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      uint8_t value = picture.get(x, y);
      int run = 1;
      while (x + run < width && run < 63 && picture.get(x + run, y) == value) ++run;
      if (run > 1 || value >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
      out.push_back(value);
      x += run;
    }
  }
  out.push_back(0x0C);
  for (const Rgb& c : palette) {
    out.push_back(to_8bit(c.r));
    out.push_back(to_8bit(c.g));
    out.push_back(to_8bit(c.b));
  }
  return out;
}

std::vector<uint8_t> encode_sprite(const Image& sprite) {
  std::vector<uint8_t> out(4 + sprite.pixels().size());
  put16(&out[0], sprite.width());
  put16(&out[2], sprite.height());
  std::copy(sprite.pixels().begin(), sprite.pixels().end(), out.begin() + 4);
  return out;
}

void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error(fmt::format("{}: cannot write the file", path.string()));
}

}  // namespace assetgen
