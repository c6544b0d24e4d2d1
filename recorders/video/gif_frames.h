// The GIF's frames drawn over one another by colour: each picture becomes the rectangle around
// the pixels whose colour differs from what the frames before it show, with a palette of only
// the colours written and one transparent entry for the pixels inside it left as they were. A
// palette change thus costs only the pixels it recolours, and no frame carries unused colours.
// Once the DAC has held for a few pictures its colours become the file's global palette, and a
// frame whose colours are all in it is written in it, with no palette of its own.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "machine/screen.h"

namespace vpc {

struct GifFrame {
  int x = 0, y = 0, width = 0, height = 0;  // at the file's scale
  // Distinct 0xAARRGGBB colours, opaque but for a transparent entry (alpha 0) when some pixel
  // of the rectangle is left as shown.
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;  // width * height into palette, row by row
  // The palette is the global one (with one entry made transparent if a pixel is left).
  bool global = false;
};

class GifFrames {
 public:
  explicit GifFrames(int scale);

  // The frame that shows `pixels` through `colours` (the DAC as 0xFFRRGGBB) over the frames
  // given so far. A picture that shows nothing new still gets a frame: one pixel rewritten.
  const GifFrame& next(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                       const std::array<uint32_t, kDacColours>& colours);

  // The file's global palette, 256 distinct opaque colours; empty until the DAC has held.
  const std::vector<uint32_t>& global_palette() const { return global_; }

  // Pictures in a row under one DAC that make its colours the global palette.
  static constexpr int kSteadyPictures = 8;

 private:
  void take_colours(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                    const std::array<uint32_t, kDacColours>& colours, bool with_unchanged);
  void write_indices(std::span<const uint8_t, kVideoMemoryBytes> pixels,
                     const std::array<uint32_t, kDacColours>& colours);
  void use_global_palette();
  void watch_for_steady_colours(const std::array<uint32_t, kDacColours>& colours);

  int scale_;
  std::vector<uint32_t> shown_;       // each pixel's colour on the GIF's canvas; 0 before any frame
  std::vector<uint8_t> last_pixels_;  // the last picture's indices and DAC (none before one)
  std::array<uint32_t, kDacColours> last_colours_{};
  std::array<int, kDacColours> entry_of_index_{};    // a DAC index's palette entry, -1 for none
  int transparent_ = -1;                             // the frame's transparent entry, or -1
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;  // the rectangle at scale 1, right and
                                                     // bottom exclusive
  GifFrame frame_;
  std::vector<uint8_t> entries_;  // the rectangle's entries at scale 1, row by row
  std::vector<uint32_t> global_;
  std::vector<std::pair<uint32_t, uint8_t>> global_entries_;  // (colour, entry), by colour
  std::array<uint32_t, kDacColours> steady_colours_{};
  int steady_pictures_ = 0;
};

}  // namespace vpc
