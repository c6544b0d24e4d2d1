// Indexed PNG files through libspng, the palette taken from the DAC.
#include "recorders/png_writer.h"

#include <fmt/format.h>
#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace vpc {

void write_indexed_png(const std::filesystem::path& path, std::span<const uint8_t> pixels,
                       int width, int height, std::span<const uint8_t, kDacBytes> dac) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) {
    throw std::invalid_argument(fmt::format("{}: {} pixels do not make a {}x{} picture",
                                            path.string(), pixels.size(), width, height));
  }
  const auto fault = [&](const std::string& why) {
    return std::runtime_error(fmt::format("{}: cannot write ({})", path.string(), why));
  };

  // Written under a temporary name and renamed when complete, so no cut-off picture is left.
  std::filesystem::path partial = path;
  partial += ".part";
  struct RemoveUnlessRenamed {
    const std::filesystem::path& path;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      std::error_code ignored;
      if (!renamed) std::filesystem::remove(path, ignored);
    }
  } cleanup{partial};
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw fault(std::strerror(errno));
  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> png(spng_ctx_new(SPNG_CTX_ENCODER),
                                                           &spng_ctx_free);
  if (!png) throw fault("no memory for the encoder");

  spng_ihdr header{};
  header.width = static_cast<uint32_t>(width);
  header.height = static_cast<uint32_t>(height);
  header.bit_depth = 8;
  header.color_type = SPNG_COLOR_TYPE_INDEXED;
  spng_plte palette{};
  palette.n_entries = 256;
  for (size_t i = 0; i < 256; ++i) {
    palette.entries[i].red = dac_to_8bit(dac[3 * i]);
    palette.entries[i].green = dac_to_8bit(dac[3 * i + 1]);
    palette.entries[i].blue = dac_to_8bit(dac[3 * i + 2]);
  }

  // Level 1 of zlib: a quarter of the default's time for files about a quarter larger; the
  // pictures are the same. (libspng already leaves indexed rows unfiltered.)
  int error = spng_set_option(png.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  if (error == 0) error = spng_set_png_file(png.get(), file.get());
  if (error == 0) error = spng_set_ihdr(png.get(), &header);
  if (error == 0) error = spng_set_plte(png.get(), &palette);
  if (error == 0) {
    error = spng_encode_image(png.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  }
  if (error != 0)
    throw fault(error == SPNG_IO_ERROR && errno != 0 ? std::strerror(errno) : spng_strerror(error));
  errno = 0;
  if (std::fclose(file.release()) != 0) throw fault(std::strerror(errno));
  std::error_code rename_error;
  std::filesystem::rename(partial, path, rename_error);
  if (rename_error) throw fault(rename_error.message());
  cleanup.renamed = true;
}

}  // namespace vpc
