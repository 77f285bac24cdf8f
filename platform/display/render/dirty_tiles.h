// The parts of a surface that changed since the last push, kept as a grid
// of tiles so that thousands of scattered pixels become a few rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/render/pixel_surface.h"

namespace platform {

class DirtyTiles {
 public:
  static constexpr int kTileSize = 16;  // window pixels a side
  // What one more rectangle in a push costs, in pixels of copying: every rectangle is one request the window
  // system handles on its own, and measured under X (client and server together) one costs about as much as
  // copying 2300 pixels; so scattered tiles that cost more than the whole window go as one push of everything.
  static constexpr int64_t kRectCostPixels = 2048;

  // Starts over for a window_width x window_height surface with nothing changed.
  void Reset(int window_width, int window_height);
  // Records that `rect` changed.
  void Mark(const ScreenRect& rect);
  // Records that the whole window changed.
  void MarkAll();
  // True when nothing changed since the last TakeRects.
  bool Empty() const { return dirty_count_ == 0 && !all_; }
  // The changed area as rectangles (runs of tiles, clipped to the window, or the whole window where that costs
  // less to push), and starts over with nothing changed.
  std::vector<ScreenRect> TakeRects();

 private:
  int window_width_ = 0;
  int window_height_ = 0;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<uint8_t> dirty_;
  int dirty_count_ = 0;
  bool all_ = false;
};

}  // namespace platform
