// Indexed PNG files through libspng, the palette taken from the DAC.
#include "recorders/png_writer.h"

#include <fmt/format.h>
#include <spng.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "temporary_file.h"

namespace vpc {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A stream on a file made new beside the path (temporary_file.h).
std::unique_ptr<std::FILE, FileCloser> create_temporary(const std::filesystem::path& path,
                                                        std::filesystem::path& temporary) {
  const int fd = create_temporary_beside(path, temporary);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    temporary.clear();
    errno = error;
    return nullptr;
  }
  return std::unique_ptr<std::FILE, FileCloser>(file);
}

std::string cannot_write(const std::filesystem::path& path, const std::string& why) {
  return fmt::format("{}: cannot write ({})", path.string(), why);
}

void encode(std::FILE* file, std::span<const uint8_t> pixels, int width, int height,
            std::span<const uint8_t, kDacBytes> dac, const std::filesystem::path& path) {
  const std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> png(spng_ctx_new(SPNG_CTX_ENCODER),
                                                           &spng_ctx_free);
  if (!png) throw std::bad_alloc();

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
  errno = 0;
  int error = spng_set_option(png.get(), SPNG_IMG_COMPRESSION_LEVEL, 1);
  if (error == 0) error = spng_set_png_file(png.get(), file);
  if (error == 0) error = spng_set_ihdr(png.get(), &header);
  if (error == 0) error = spng_set_plte(png.get(), &palette);
  if (error == 0) {
    error = spng_encode_image(png.get(), pixels.data(), pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
  }
  if (error == 0) return;
  // A failed write can surface as any later fault of libspng ("non-recoverable state"): the
  // stream's own error says what happened.
  if (std::ferror(file) && errno != 0)
    throw std::runtime_error(cannot_write(path, std::strerror(errno)));
  // zlib's set-up fails only for want of memory.
  if (error == SPNG_EMEM || error == SPNG_EZLIB_INIT) throw std::bad_alloc();
  throw std::runtime_error(cannot_write(path, spng_strerror(error)));
}

}  // namespace

void write_indexed_png(const std::filesystem::path& path, std::span<const uint8_t> pixels,
                       int width, int height, std::span<const uint8_t, kDacBytes> dac) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) {
    throw std::invalid_argument(fmt::format("{}: {} pixels do not make a {}x{} picture",
                                            path.string(), pixels.size(), width, height));
  }
  const auto fault = [&](const std::string& why) {
    return std::runtime_error(cannot_write(path, why));
  };

  std::filesystem::path temporary;
  std::unique_ptr<std::FILE, FileCloser> file = create_temporary(path, temporary);
  if (!file) {
    throw fault(errno == EEXIST ? "no free temporary name" : std::strerror(errno));
  }
  // Removed unless renamed: no cut-off picture is ever left.
  struct RemoveUnlessRenamed {
    const std::filesystem::path& path;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      std::error_code ignored;
      if (!renamed) std::filesystem::remove(path, ignored);
    }
  } cleanup{temporary};
  try {
    encode(file.get(), pixels, width, height, dac, path);
  } catch (const std::bad_alloc&) {
    throw PngOutOfMemory(cannot_write(path, "out of memory"));
  }
  errno = 0;
  if (std::fclose(file.release()) != 0) throw fault(std::strerror(errno));
  std::error_code rename_error;
  std::filesystem::rename(temporary, path, rename_error);
  if (rename_error) throw fault(rename_error.message());
  cleanup.renamed = true;
}

}  // namespace vpc
