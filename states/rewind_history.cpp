// The history's differences: XOR against the next snapshot over the bytes both have, the
// older one's remaining bytes as they are, all compressed at zstd's fastest level.
#include "states/rewind_history.h"

#include <zstd.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace vpc {
namespace {

constexpr int kLevel = 1;

void xor_into(std::vector<uint8_t>& out, const std::vector<uint8_t>& a,
              const std::vector<uint8_t>& b) {
  const size_t common = std::min(a.size(), b.size());
  out.resize(a.size());
  for (size_t i = 0; i < common; ++i) out[i] = a[i] ^ b[i];
  std::copy(a.begin() + static_cast<std::ptrdiff_t>(common), a.end(),
            out.begin() + static_cast<std::ptrdiff_t>(common));
}

}  // namespace

RewindHistory::RewindHistory(Ticks length)
    : length_(length), compressor_(ZSTD_createCCtx()), decompressor_(ZSTD_createDCtx()) {
  if (compressor_ == nullptr || decompressor_ == nullptr) {
    ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(compressor_));
    ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(decompressor_));
    throw std::bad_alloc();
  }
}

RewindHistory::~RewindHistory() {
  ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(compressor_));
  ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(decompressor_));
}

std::vector<uint8_t> RewindHistory::difference(const std::vector<uint8_t>& from,
                                               const std::vector<uint8_t>& to) {
  xor_into(scratch_, from, to);
  std::vector<uint8_t> packed(ZSTD_compressBound(scratch_.size()));
  const size_t n = ZSTD_compressCCtx(static_cast<ZSTD_CCtx*>(compressor_), packed.data(),
                                     packed.size(), scratch_.data(), scratch_.size(), kLevel);
  if (ZSTD_isError(n)) throw std::runtime_error(ZSTD_getErrorName(n));
  packed.resize(n);
  packed.shrink_to_fit();
  return packed;
}

std::vector<uint8_t> RewindHistory::undo(const std::vector<uint8_t>& next, const Older& older) {
  scratch_.resize(older.size);
  const size_t n =
      ZSTD_decompressDCtx(static_cast<ZSTD_DCtx*>(decompressor_), scratch_.data(), scratch_.size(),
                          older.difference.data(), older.difference.size());
  if (ZSTD_isError(n) || n != older.size) throw std::runtime_error("a rewind step is damaged");
  std::vector<uint8_t> bytes;
  xor_into(bytes, scratch_, next);
  return bytes;
}

void RewindHistory::push(Snapshot snapshot) {
  if (newest_) {
    Older older;
    older.size = newest_->bytes.size();
    older.difference = difference(newest_->bytes, snapshot.bytes);
    older.snapshot = std::move(*newest_);
    older.snapshot.bytes = std::vector<uint8_t>();  // its memory given back, not kept
    older_bytes_ += older.difference.size();
    older_.push_back(std::move(older));
  }
  newest_ = std::move(snapshot);
  while (!older_.empty() && newest_->time - older_.front().snapshot.time > length_) {
    older_bytes_ -= older_.front().difference.size();
    older_.pop_front();
  }
}

std::optional<Snapshot> RewindHistory::pop() {
  if (!newest_) return std::nullopt;
  std::optional<Snapshot> taken = std::move(newest_);
  newest_.reset();
  if (!older_.empty()) {
    Older& older = older_.back();
    older.snapshot.bytes = undo(taken->bytes, older);
    older_bytes_ -= older.difference.size();
    newest_ = std::move(older.snapshot);
    older_.pop_back();
  }
  return taken;
}

void RewindHistory::clear() {
  older_.clear();
  newest_.reset();
  older_bytes_ = 0;
}

size_t RewindHistory::bytes() const {
  return older_bytes_ + (newest_ ? newest_->bytes.size() : 0);
}

}  // namespace vpc
