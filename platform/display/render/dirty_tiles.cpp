// Tile marking and the merge of tile runs into rectangles.
#include "platform/display/render/dirty_tiles.h"

#include <algorithm>

namespace platform {

// Keeps one byte per tile and a count of the set bytes; Mark sets them, and TakeRects turns them
// into rectangles to push and clears them. MarkAll only raises a flag, which makes later Mark
// calls return at once until TakeRects or Reset lowers it. Reset must come first, and again when
// the window size changes, because Mark clips to that size and indexes the grid built from it.
void DirtyTiles::Reset(int window_width, int window_height) {
  window_width_ = std::max(window_width, 0);
  window_height_ = std::max(window_height, 0);
  // Rounds up so that a partial tile at the edge gets its own column: 100 pixels give (100 + 15) /
  // 16 = 7.
  columns_ = (window_width_ + kTileSize - 1) / kTileSize;
  rows_ = (window_height_ + kTileSize - 1) / kTileSize;
  dirty_.assign(static_cast<size_t>(columns_) * rows_, 0);
  dirty_count_ = 0;
  all_ = false;
}

void DirtyTiles::Mark(const ScreenRect& rect) {
  if (all_ || rect.width <= 0 || rect.height <= 0) return;
  const int first_column = std::max(rect.x, 0) / kTileSize;
  const int last_column = std::min(rect.x + rect.width - 1, window_width_ - 1) / kTileSize;
  const int first_row = std::max(rect.y, 0) / kTileSize;
  const int last_row = std::min(rect.y + rect.height - 1, window_height_ - 1) / kTileSize;
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      uint8_t& tile = dirty_[static_cast<size_t>(row) * columns_ + column];
      // Counting only tiles that turn dirty keeps dirty_count_ equal to the number of set bytes,
      // however much the marked rectangles overlap.
      if (!tile) {
        tile = 1;
        ++dirty_count_;
      }
    }
  }
}

void DirtyTiles::MarkAll() { all_ = true; }

std::vector<ScreenRect> DirtyTiles::TakeRects() {
  std::vector<ScreenRect> rects;
  const ScreenRect whole{0, 0, window_width_, window_height_};
  const int64_t whole_cost = kRectCostPixels + int64_t{window_width_} * window_height_;
  if (all_ || dirty_count_ * 2 > columns_ * rows_) {
    // Past about half the window, one push of everything is cheaper than many.
    if (window_width_ > 0 && window_height_ > 0) rects.push_back(whole);
  } else if (dirty_count_ > 0) {
    int64_t cost = 0;
    for (int row = 0; row < rows_ && cost < whole_cost; ++row) {
      const uint8_t* line = &dirty_[static_cast<size_t>(row) * columns_];
      for (int column = 0; column < columns_;) {
        if (!line[column]) {
          ++column;
          continue;
        }
        const int run_start = column;
        while (column < columns_ && line[column]) ++column;
        const int x = run_start * kTileSize;
        const int y = row * kTileSize;
        const ScreenRect rect{x, y, std::min(column * kTileSize, window_width_) - x,
                              std::min(y + kTileSize, window_height_) - y};
        rects.push_back(rect);
        cost += kRectCostPixels + int64_t{rect.width} * rect.height;
      }
    }
    // The row loop stops once the cost reaches the whole window's, so the list may be incomplete
    // here; replacing it with the whole window still covers every dirty tile.
    if (cost >= whole_cost) rects.assign(1, whole);
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
  dirty_count_ = 0;
  all_ = false;
  return rects;
}

}  // namespace platform
