// The GIF's frames as rectangles of what changed in colour. Colours, not indices, decide what
// changed: a palette change recolours the pixels of the indices it touched and no others.
#include "gif_frames.h"

#include <algorithm>
#include <cstring>

namespace vpc {

GifFrames::GifFrames(int scale)
    : scale_(scale), shown_(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0) {}

const GifFrame& GifFrames::next(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                                const std::array<uint32_t, kDacColours>& colours) {
  left_ = kScreenWidth;
  top_ = kScreenHeight;
  right_ = 0;
  bottom_ = 0;
  // The canvas shows the last picture in its colours, so under the same DAC a row of the same
  // indices is a row of the same colours, found without looking a colour up.
  const bool same_colours = !last_pixels_.empty() && colours == last_colours_;
  for (int y = 0; y < kScreenHeight; ++y) {
    const uint8_t* from = &pixels[static_cast<size_t>(y) * kScreenWidth];
    if (same_colours &&
        std::memcmp(from, &last_pixels_[static_cast<size_t>(y) * kScreenWidth], kScreenWidth) == 0)
      continue;
    const uint32_t* shown = &shown_[static_cast<size_t>(y) * kScreenWidth];
    int first = 0;
    while (first < kScreenWidth && colours[from[first]] == shown[first]) ++first;
    if (first == kScreenWidth) continue;
    int last = kScreenWidth - 1;
    while (colours[from[last]] == shown[last]) --last;
    left_ = std::min(left_, first);
    right_ = std::max(right_, last + 1);
    top_ = std::min(top_, y);
    bottom_ = y + 1;
  }
  const bool unchanged = right_ == 0;
  if (unchanged) {  // the top left pixel written again, in its own colour
    left_ = top_ = 0;
    right_ = bottom_ = 1;
  }
  take_colours(pixels, colours, unchanged);
  write_indices(pixels, colours);
  frame_.global = false;
  if (!global_.empty()) use_global_palette();
  watch_for_steady_colours(colours);
  last_pixels_.assign(pixels.begin(), pixels.end());
  last_colours_ = colours;
  return frame_;
}

// The palette: each colour that a changed pixel of the rectangle takes, once (a decoder would
// draw two entries of one colour alike, but an encoder may fold them), then the transparent
// entry if a pixel is left. With 256 colours written there is no room for it: the rectangle is
// then written whole, its unchanged pixels in the colours they have, which are among the 256.
// The entries are written as they are found, a pixel left as kLeft until the transparent entry
// is known: with at most 255 colours no colour's entry is kLeft.
void GifFrames::take_colours(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                             const std::array<uint32_t, kDacColours>& colours,
                             bool with_unchanged) {
  constexpr uint8_t kLeft = kDacColours - 1;
  entry_of_index_.fill(-1);
  frame_.palette.clear();
  transparent_ = -1;
  bool some_left = false;
  entries_.resize(static_cast<size_t>(right_ - left_) * static_cast<size_t>(bottom_ - top_));
  uint8_t* to = entries_.data();
  for (int y = top_; y < bottom_; ++y) {
    for (int x = left_; x < right_; ++x) {
      const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
      const uint8_t index = pixels[at];
      const uint32_t colour = colours[index];
      if (colour == shown_[at] && !with_unchanged) {
        some_left = true;
        *to++ = kLeft;
        continue;
      }
      if (entry_of_index_[index] < 0) {
        const auto same = std::find(frame_.palette.begin(), frame_.palette.end(), colour);
        entry_of_index_[index] = static_cast<int>(same - frame_.palette.begin());
        if (same == frame_.palette.end()) frame_.palette.push_back(colour);
      }
      *to++ = static_cast<uint8_t>(entry_of_index_[index]);
    }
  }
  if (!some_left) return;
  if (frame_.palette.size() < kDacColours) {
    transparent_ = static_cast<int>(frame_.palette.size());
    frame_.palette.push_back(0);
    if (transparent_ != kLeft)
      std::replace(entries_.begin(), entries_.end(), kLeft, static_cast<uint8_t>(transparent_));
    return;
  }
  take_colours(pixels, colours, true);
}

// The rectangle's entries, each pixel repeated scale_ times across and down; the canvas then
// shows the picture.
void GifFrames::write_indices(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                              const std::array<uint32_t, kDacColours>& colours) {
  frame_.x = left_ * scale_;
  frame_.y = top_ * scale_;
  frame_.width = (right_ - left_) * scale_;
  frame_.height = (bottom_ - top_) * scale_;
  const auto across = static_cast<size_t>(right_ - left_);
  for (int y = top_; y < bottom_; ++y) {
    const size_t at = static_cast<size_t>(y) * kScreenWidth + left_;
    for (size_t x = 0; x < across; ++x) shown_[at + x] = colours[pixels[at + x]];
  }
  if (scale_ == 1) {
    frame_.indices.swap(entries_);
    return;
  }
  const auto width = static_cast<size_t>(frame_.width);
  frame_.indices.resize(width * static_cast<size_t>(frame_.height));
  const uint8_t* from = entries_.data();
  for (int y = top_; y < bottom_; ++y) {
    uint8_t* row = &frame_.indices[static_cast<size_t>(y - top_) * scale_ * width];
    uint8_t* to = row;
    for (size_t x = 0; x < across; ++x, ++from) {
      for (int k = 0; k < scale_; ++k) *to++ = *from;
    }
    for (int k = 1; k < scale_; ++k) std::memcpy(row + k * width, row, width);
  }
}

// The frame in the global palette if that has all its colours, an entry that no written pixel
// takes standing for the pixels left.
void GifFrames::use_global_palette() {
  std::array<uint8_t, kDacColours> entry_of{};
  std::array<bool, kDacColours> taken{};
  for (size_t i = 0; i < frame_.palette.size(); ++i) {
    if (static_cast<int>(i) == transparent_) continue;
    const auto found = std::lower_bound(global_entries_.begin(), global_entries_.end(),
                                        std::make_pair(frame_.palette[i], uint8_t{0}));
    if (found == global_entries_.end() || found->first != frame_.palette[i]) return;
    entry_of[i] = found->second;
    taken[found->second] = true;
  }
  // With a transparent entry the frame has at most 255 colours: an entry is free.
  if (transparent_ >= 0) {
    const auto free = std::find(taken.begin(), taken.end(), false);
    entry_of[static_cast<size_t>(transparent_)] = static_cast<uint8_t>(free - taken.begin());
  }
  for (uint8_t& index : frame_.indices) index = entry_of[index];
  frame_.palette = global_;
  if (transparent_ >= 0) frame_.palette[entry_of[static_cast<size_t>(transparent_)]] = 0;
  frame_.global = true;
}

// The DAC's colours become the global palette once kSteadyPictures in a row have them, each
// colour once and the entries left over in colours of their own that no pixel has.
void GifFrames::watch_for_steady_colours(const std::array<uint32_t, kDacColours>& colours) {
  if (!global_.empty()) return;
  if (colours != steady_colours_) {
    steady_colours_ = colours;
    steady_pictures_ = 0;
  }
  if (++steady_pictures_ < kSteadyPictures) return;
  std::vector<uint32_t> distinct(colours.begin(), colours.end());
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  global_ = distinct;
  uint32_t unused = 0xFF000000u;
  while (global_.size() < kDacColours) {
    while (std::binary_search(distinct.begin(), distinct.end(), unused)) ++unused;
    global_.push_back(unused++);
  }
  for (size_t i = 0; i < global_.size(); ++i)
    global_entries_.emplace_back(global_[i], static_cast<uint8_t>(i));
  std::sort(global_entries_.begin(), global_entries_.end());
}

}  // namespace vpc
