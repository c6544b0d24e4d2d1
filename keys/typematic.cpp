// Typematic repeat on the emulated clock: one repeating key and the time of its next repeat.
#include "keys/typematic.h"

namespace vpc {

void TypematicRepeat::press(PcKey key, Ticks t) {
  key_ = key;
  next_due_ = t + kDelay;
}

void TypematicRepeat::release(PcKey key) {
  if (key_ == key) key_.reset();
}

std::optional<PcKey> TypematicRepeat::take_due(Ticks t) {
  if (!key_ || next_due_ > t) return std::nullopt;
  // The schedule steps from the previous due time, not from t, so the rate stays exact however
  // coarsely the host asks.
  next_due_ += kPeriod;
  return key_;
}

}  // namespace vpc
