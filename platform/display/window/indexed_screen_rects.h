// The window rectangles of a picture's source pixels, kept in one list per
// palette index, so that a palette change finds every rectangle it repaints
// ready to send, and a plot moves one rectangle from list to list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/render/scaler.h"
#include "platform/display/window/direct_canvas.h"

namespace platform {

class IndexedScreenRects {
 public:
  // True when every source pixel of `layout` covers at least one window pixel inside the window system's range.
  static bool Representable(const PictureLayout& layout);

  // Files every source pixel of `indices` (laid out by a representable `layout`) under its index.
  void Rebuild(const uint8_t* indices, const PictureLayout& layout);
  // Files source pixel `offset` under `index` instead of the index it had.
  void Move(uint32_t offset, uint8_t index);

  // The rectangles of every source pixel that holds `index`, in no particular order.
  const std::vector<ScreenRect>& RectsOf(uint8_t index) const { return rects_of_index_[index]; }
  // The index source pixel `offset` holds.
  uint8_t IndexAt(uint32_t offset) const { return index_of_[offset]; }
  // The rectangle of source pixel `offset`.
  ScreenRect RectOf(uint32_t offset) const;
  // True when every rectangle is one window pixel (the picture is shown at a scale of 1).
  bool SinglePixels() const { return single_pixels_; }
  // The window pixels one rectangle covers, on average.
  double MeanRectPixels() const { return mean_rect_pixels_; }

 private:
  // Which source pixel a rectangle of this layout shows.
  uint32_t OffsetOf(const ScreenRect& rect) const;

  int source_width_ = 0;
  int origin_x_ = 0;
  int origin_y_ = 0;
  std::vector<int> first_column_;  // the layout's AxisScale::first of each axis
  std::vector<int> first_row_;
  std::vector<int> source_column_;  // the layout's AxisScale::source_of of each axis
  std::vector<int> source_row_;
  bool single_pixels_ = false;
  double mean_rect_pixels_ = 0;
  std::vector<uint8_t> index_of_;        // by source pixel offset
  std::vector<uint32_t> place_in_list_;  // by source pixel offset, its place in rects_of_index_
  std::array<std::vector<ScreenRect>, 256> rects_of_index_;
};

}  // namespace platform
