// RGB PNG output through libspng.
#include "tools/assetgen/png.h"

#include <spng.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>

namespace assetgen {

namespace {

// Both public writers end here; only the colour type differs. It sets how many bytes a pixel
// takes, three for truecolour and four with alpha, so `pixels` must hold exactly width * height *
// 3 or * 4 bytes, rows from the top without padding.
void write_any_png(const std::filesystem::path& path, int width, int height, uint8_t colour_type,
                   std::span<const uint8_t> pixels) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error(fmt::format("{}: cannot open for writing", path.string()));
  // Declared after the file so that it is destroyed first: the encoder is gone before the stream
  // it writes to is closed, on the throwing path too.
  std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                     &spng_ctx_free);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(width);
  header.height = static_cast<uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = colour_type;
  int error = spng_set_png_file(ctx.get(), file.get());
  // Each step runs only while `error` is 0, so the exception below reports the first failure.
  if (error == 0) error = spng_set_ihdr(ctx.get(), &header);
  // SPNG_FMT_PNG takes the pixels as already laid out the way the header says, and the finalize
  // flag also writes the closing chunk.
  if (error == 0)
    error = spng_encode_image(ctx.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  if (error != 0)
    throw std::runtime_error(fmt::format("{}: {}", path.string(), spng_strerror(error)));
}

}  // namespace

void write_png(const std::filesystem::path& path, int width, int height,
               std::span<const uint8_t> rgb) {
  write_any_png(path, width, height, SPNG_COLOR_TYPE_TRUECOLOR, rgb);
}

void write_rgba_png(const std::filesystem::path& path, int width, int height,
                    std::span<const uint8_t> rgba) {
  write_any_png(path, width, height, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, rgba);
}

}  // namespace assetgen
