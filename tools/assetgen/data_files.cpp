// PCX and sprite encoders and the file writer.
#include "tools/assetgen/data_files.h"

#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace assetgen {
namespace {

void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

}  // namespace

std::vector<uint8_t> encode_pcx(const Image& picture, const Palette& palette) {
  const int width = picture.width();
  const int height = picture.height();
  std::vector<uint8_t> out;
  out.push_back(10);  // manufacturer: ZSoft
  out.push_back(5);   // version 3.0, with a 256-colour palette
  out.push_back(1);   // run-length encoding
  out.push_back(8);   // bits per pixel
  put16(out, 0);      // xmin, ymin, xmax, ymax
  put16(out, 0);
  put16(out, width - 1);
  put16(out, height - 1);
  put16(out, 72);  // resolution
  put16(out, 72);
  out.resize(16 + 48, 0);  // the 16-colour palette is unused
  out.push_back(0);        // reserved
  out.push_back(1);        // one plane
  put16(out, width);       // bytes per line (even, no padding)
  put16(out, 1);           // colour palette
  out.resize(128, 0);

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
  std::vector<uint8_t> out;
  put16(out, sprite.width());
  put16(out, sprite.height());
  out.insert(out.end(), sprite.pixels().begin(), sprite.pixels().end());
  return out;
}

void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw std::runtime_error(fmt::format("{}: cannot write the file", path.string()));
}

}  // namespace assetgen
