// Which marks of a recorder still point into what its file holds. A load cuts the file back to
// a mark's place; a mark taken before an earlier cut that went below its place points into
// bytes another timeline has written since, and cannot be gone back to.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

namespace vpc {

class TimelineCuts {
 public:
  // What a mark keeps besides its place.
  uint64_t now() const { return count_; }
  // Whether the file still holds what it held at `place` when the mark was taken at `when`.
  bool holds(uint64_t when, uint64_t place) const {
    const auto after = std::upper_bound(cuts_.begin(), cuts_.end(), when,
                                        [](uint64_t w, const Cut& c) { return w < c.when; });
    return after == cuts_.end() || after->place >= place;
  }
  void cut(uint64_t place) {
    // Only the lowest cut since any moment matters: the kept cuts rise with their times.
    while (!cuts_.empty() && cuts_.back().place >= place) cuts_.pop_back();
    cuts_.push_back({++count_, place});
  }

 private:
  struct Cut {
    uint64_t when;
    uint64_t place;
  };
  std::vector<Cut> cuts_;
  uint64_t count_ = 0;
};

}  // namespace vpc
