// SHA-256 through nettle.
#include "recorders/sha256.h"

#include <nettle/sha2.h>

namespace vpc {

// Feeds bytes added piece by piece through one nettle context, which the constructor starts, into
// a digest.
struct Sha256::State {
  sha256_ctx context;
};

Sha256::Sha256() : s_(std::make_unique<State>()) {
  sha256_init(&s_->context);
}

Sha256::~Sha256() = default;

void Sha256::add(std::span<const uint8_t> bytes) {
  sha256_update(&s_->context, bytes.size(), bytes.data());
}

Digest Sha256::finish() {
  Digest digest;
  // nettle also resets the context here, so a later add begins a new hash.
  sha256_digest(&s_->context, digest.size(), digest.data());
  return digest;
}

}  // namespace vpc
