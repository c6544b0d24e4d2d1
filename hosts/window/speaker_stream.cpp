// The pulled speaker stream: rendering and queueing on the game's thread, the device's pulls,
// and the drift correction in silence.
#include "speaker_stream.h"

#include <algorithm>

#include "machine/hardware.h"

namespace vpc {
namespace {

constexpr uint8_t kSpeakerDataBit = 0x02;  // port 0x61 bit 1: the counter's wave reaches the cone

int64_t samples_in(std::chrono::nanoseconds span) {
  return span.count() * kSampleRate / 1'000'000'000;
}

}  // namespace

void SpeakerStream::port_write(Ticks t, uint16_t port, uint8_t value) {
  if (port == kPortSpeakerControl) speaker_on_ = (value & kSpeakerDataBit) != 0;
  renderer_.port_write(t, port, value);
}

int64_t SpeakerStream::device_position(Clock::time_point now, Clock::time_point at) const {
  const std::lock_guard lock(pull_mutex_);
  if (!pulled_) return samples_in(at - now);
  // The device plays a pull for as long as the samples it asked for last, and its next pull
  // goes on from there; a pull that came short leaves it that much further back in the queue.
  return taken_ - asked_ + samples_in(at - pull_time_);
}

void SpeakerStream::feed(Ticks until, Clock::time_point due, Clock::time_point now) {
  rendered_.clear();
  renderer_.render_until(until, rendered_);
  batch_.clear();
  stretch_.stretch(rendered_, batch_);
  const bool silent =
      std::all_of(batch_.begin(), batch_.end(), [](int16_t sample) { return sample == 0; });
  last_feed_silent_ = silent;
  if (silent) {
    const int64_t queued_at_due =
        pushed_ + static_cast<int64_t>(batch_.size()) - device_position(now, due);
    const int64_t error = queued_at_due - kLeadSamples;
    if (error > kSlackAbove) {
      const size_t drop = std::min(static_cast<size_t>(error), batch_.size());
      batch_.resize(batch_.size() - drop);
      silence_dropped_ += drop;
    } else if (error < -kSlackBelow) {
      batch_.resize(batch_.size() + static_cast<size_t>(-error), 0);
      silence_added_ += static_cast<uint64_t>(-error);
    }
  }
  ease(batch_);
  const size_t taken = ring_.push(batch_);
  if (taken > 0) last_sample_ = batch_[taken - 1];
  overflowed_ += batch_.size() - taken;
  pushed_ += static_cast<int64_t>(taken);
  started_.store(true, std::memory_order_release);
  resting_.store(false, std::memory_order_release);
}

void SpeakerStream::skip(Ticks until) {
  rendered_.clear();
  renderer_.render_until(until, rendered_);
  // Through the stretch all the same, which goes on from the last sample.
  batch_.clear();
  stretch_.stretch(rendered_, batch_);
  last_feed_silent_ =
      std::all_of(batch_.begin(), batch_.end(), [](int16_t sample) { return sample == 0; });
}

void SpeakerStream::pull(std::span<int16_t> out, Clock::time_point now) {
  const size_t got = ring_.pull(out);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(got), out.end(), int16_t{0});
  if (got < out.size() && started_.load(std::memory_order_acquire) &&
      !resting_.load(std::memory_order_acquire)) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
  }
  const std::lock_guard lock(pull_mutex_);
  taken_ += static_cast<int64_t>(got);
  asked_ = static_cast<int64_t>(out.size());
  pull_time_ = now;
  pulled_ = true;
}

void SpeakerStream::go_back(const Place& place) {
  renderer_ = place.renderer;
  speaker_on_ = place.speaker_on;
  eased_ = 0;
}

// The gap between the last sample queued and the first one after going back shrinks to
// nothing over kEaseSamples.
void SpeakerStream::ease(std::vector<int16_t>& samples) {
  for (int16_t& sample : samples) {
    if (eased_ >= kEaseSamples) return;
    if (eased_ == 0) ease_from_ = last_sample_ - sample;
    const int offset = ease_from_ * (kEaseSamples - eased_) / kEaseSamples;
    sample = static_cast<int16_t>(std::clamp(sample + offset, -32768, 32767));
    ++eased_;
  }
}

SpeakerStream::Counts SpeakerStream::counts() const {
  return {underruns_.load(std::memory_order_relaxed), silence_added_, silence_dropped_,
          overflowed_};
}

}  // namespace vpc
