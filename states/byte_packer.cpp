// The packer: zstd's contexts kept for their tables between packings, or the zero runs.
#include "states/byte_packer.h"

#include <new>
#include <stdexcept>

#if PK_HISTORY_ZSTD
#include <zstd.h>
#else
#include "zero_runs.h"
#endif

namespace vpc {

#if PK_HISTORY_ZSTD

namespace {
// Two forms of one packer, picked by PK_HISTORY_ZSTD: zstd run through a pair of contexts that
// live as long as the object, or both calls handed on to the zero-run functions.
constexpr int kLevel = 1;
}  // namespace

struct BytePacker::Contexts {
  Contexts() : compressor(ZSTD_createCCtx()), decompressor(ZSTD_createDCtx()) {
    // The destructor does not run for an object whose constructor throws, so whichever context was
    // made is freed here; zstd's free functions accept null.
    if (compressor == nullptr || decompressor == nullptr) {
      ZSTD_freeCCtx(compressor);
      ZSTD_freeDCtx(decompressor);
      throw std::bad_alloc();
    }
  }
  ~Contexts() {
    ZSTD_freeCCtx(compressor);
    ZSTD_freeDCtx(decompressor);
  }
  Contexts(const Contexts&) = delete;
  Contexts& operator=(const Contexts&) = delete;

  ZSTD_CCtx* compressor;
  ZSTD_DCtx* decompressor;
};

BytePacker::BytePacker() : contexts_(std::make_unique<Contexts>()) {}

std::vector<uint8_t> BytePacker::pack(std::span<const uint8_t> bytes) {
  // Room for the worst case, so bytes that do not compress still fit; the excess is given back
  // below.
  std::vector<uint8_t> packed(ZSTD_compressBound(bytes.size()));
  const size_t n = ZSTD_compressCCtx(contexts_->compressor, packed.data(), packed.size(),
                                     bytes.data(), bytes.size(), kLevel);
  if (ZSTD_isError(n)) throw std::runtime_error(ZSTD_getErrorName(n));
  packed.resize(n);
  packed.shrink_to_fit();
  return packed;
}

bool BytePacker::unpack(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  const size_t n = ZSTD_decompressDCtx(contexts_->decompressor, out.data(), out.size(),
                                       packed.data(), packed.size());
  // A valid packing of fewer bytes decodes without an error, so the count is compared too.
  return !ZSTD_isError(n) && n == out.size();
}

#else

struct BytePacker::Contexts {};

BytePacker::BytePacker() = default;

std::vector<uint8_t> BytePacker::pack(std::span<const uint8_t> bytes) {
  return pack_zero_runs(bytes);
}

bool BytePacker::unpack(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  return unpack_zero_runs(packed, out);
}

#endif

// Defined here, where Contexts is complete, as deleting through the unique_ptr requires.
BytePacker::~BytePacker() = default;

}  // namespace vpc
