// The cache's two kinds of kept moments. A state's moment lies on a kept moment's timeline
// when the kept movie is a start of the state's, entry for entry, and the state's next byte,
// if any, was queued no earlier than the kept moment (a snapshot at a time holds exactly the
// bytes stamped before it). Packed moments (about 13 kB each) are kept one a second on each
// timeline; past 240 (four minutes of play), the one whose going leaves the smallest gap for
// its age goes, so that the spacing grows with the age as a rewind's needs do.
#include "state_cache.h"

#include <algorithm>
#include <limits>

#include "machine/machine.h"
#include "recorders/leb128.h"

namespace vpc {
namespace {

constexpr size_t kRecent = 4;
constexpr size_t kPacked = 240;
constexpr Ticks kPackedSpacing = kTicksPerSecond;

bool on_timeline(const KeptMoment& kept, Ticks time, std::span<const uint8_t> movie, size_t count) {
  const std::span<const uint8_t> own = kept.movie();
  if (kept.time > time || kept.count > count || own.size() > movie.size() ||
      !std::equal(own.begin(), own.end(), movie.begin())) {
    return false;
  }
  if (kept.count == count) return own.size() == movie.size();
  size_t at = own.size();
  uint64_t step = 0;
  return get_leb128(movie, at, step) && step >= static_cast<uint64_t>(kept.time - kept.last_stamp);
}

void copy_but_bytes(const Snapshot& from, Snapshot& into) {
  into.time = from.time;
  into.movie_length = from.movie_length;
  into.files = from.files;
  into.has_movie = false;
  into.movie.clear();
  into.marks.clear();
}

}  // namespace

void StateCache::clear() {
  recent_.clear();
  packed_.clear();
}

std::shared_ptr<std::vector<uint8_t>> StateCache::timeline_of(std::span<const uint8_t> movie) {
  if (!recent_.empty()) {
    const std::shared_ptr<std::vector<uint8_t>>& newest = recent_.front().moment.timeline;
    const size_t shared = std::min(newest->size(), movie.size());
    if (std::equal(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(shared),
                   newest->begin())) {
      newest->insert(newest->end(), movie.begin() + static_cast<std::ptrdiff_t>(shared),
                     movie.end());
      return newest;
    }
  }
  return std::make_shared<std::vector<uint8_t>>(movie.begin(), movie.end());
}

void StateCache::keep(Snapshot snapshot, std::span<const uint8_t> movie, size_t count,
                      Ticks last_stamp) {
  KeptMoment moment{snapshot.time, timeline_of(movie), movie.size(), count, last_stamp};
  std::erase_if(recent_, [&](const Entry& e) {
    const std::span<const uint8_t> own = e.moment.movie();
    return e.moment.time == moment.time &&
           std::equal(own.begin(), own.end(), movie.begin(), movie.end());
  });
  const bool packed_near = std::any_of(packed_.begin(), packed_.end(), [&](const Entry& e) {
    return moment.time - e.moment.time < kPackedSpacing &&
           on_timeline(e.moment, moment.time, movie, moment.count);
  });
  if (!packed_near) keep_packed(snapshot, moment);
  snapshot.marks.clear();
  const size_t size = snapshot.bytes.size();
  recent_.push_front({std::move(moment), std::move(snapshot), {}, size});
  if (recent_.size() > kRecent) recent_.pop_back();
}

void StateCache::keep_packed(const Snapshot& snapshot, const KeptMoment& moment) {
  Entry entry{moment, {}, packer_.pack(snapshot.bytes), snapshot.bytes.size()};
  copy_but_bytes(snapshot, entry.snapshot);
  const auto at = std::upper_bound(packed_.begin(), packed_.end(), moment.time,
                                   [](Ticks t, const Entry& e) { return t < e.moment.time; });
  packed_.insert(at, std::move(entry));
  if (packed_.size() > kPacked) thin();
}

// Drops the packed moment (never the first or the last) whose neighbours are closest
// together for its age.
void StateCache::thin() {
  const Ticks newest = packed_.back().moment.time;
  size_t worst = 1;
  double least = std::numeric_limits<double>::max();
  for (size_t i = 1; i + 1 < packed_.size(); ++i) {
    const double gap = static_cast<double>(packed_[i + 1].moment.time - packed_[i - 1].moment.time);
    const double age = static_cast<double>(newest - packed_[i].moment.time + kPackedSpacing);
    if (gap / age < least) least = gap / age, worst = i;
  }
  packed_.erase(packed_.begin() + static_cast<std::ptrdiff_t>(worst));
}

const KeptMoment* StateCache::find(Ticks time, std::span<const uint8_t> movie, size_t count,
                                   Snapshot& into) {
  const Entry* best = nullptr;
  for (const Entry& e : recent_) {
    if ((best == nullptr || e.moment.time > best->moment.time) &&
        on_timeline(e.moment, time, movie, count)) {
      best = &e;
    }
  }
  for (auto e = packed_.rbegin(); e != packed_.rend(); ++e) {
    if (best != nullptr && e->moment.time <= best->moment.time) break;
    if (on_timeline(e->moment, time, movie, count)) {
      best = &*e;
      break;
    }
  }
  if (best == nullptr) return nullptr;
  copy_but_bytes(best->snapshot, into);
  if (best->packed.empty()) {
    into.bytes.assign(best->snapshot.bytes.begin(), best->snapshot.bytes.end());
  } else {
    into.bytes.resize(best->size);
    if (!packer_.unpack(best->packed, into.bytes)) return nullptr;
  }
  return &best->moment;
}

size_t StateCache::bytes() const {
  size_t total = 0;
  std::vector<const std::vector<uint8_t>*> timelines;
  const auto count_timeline = [&](const KeptMoment& m) {
    if (std::find(timelines.begin(), timelines.end(), m.timeline.get()) != timelines.end()) return;
    timelines.push_back(m.timeline.get());
    total += m.timeline->size();
  };
  for (const Entry& e : recent_) total += e.size, count_timeline(e.moment);
  for (const Entry& e : packed_) total += e.packed.size(), count_timeline(e.moment);
  return total;
}

}  // namespace vpc
