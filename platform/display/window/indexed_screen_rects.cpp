// Rectangle lists with removal by swapping in the last rectangle: a rectangle
// finds its source pixel again through the layout, so no list of offsets is
// kept beside it.
#include "platform/display/window/indexed_screen_rects.h"

#include <limits>

namespace platform {
namespace {

// Entry `source + 1` ends the run of `source`, so the entries must rise strictly: {0, 2, 2} fails
// because source 1 would get no window pixel. OffsetOf needs this, since an empty run would start
// where its neighbour does.
bool EveryRunCovers(const AxisScale& scale) {
  for (size_t source = 0; source + 1 < scale.first.size(); ++source) {
    if (scale.first[source + 1] <= scale.first[source]) return false;
  }
  return true;
}

}  // namespace

bool IndexedScreenRects::Representable(const PictureLayout& layout) {
  if (layout.source_width <= 0 || layout.source_height <= 0) return false;
  if (layout.rect.x < 0 || layout.rect.y < 0) return false;
  constexpr int kLargest = std::numeric_limits<int16_t>::max();
  // The far edges must fit in 16 bits too, not just the origin.
  if (layout.rect.x + layout.rect.width > kLargest || layout.rect.y + layout.rect.height > kLargest) return false;
  return EveryRunCovers(layout.columns) && EveryRunCovers(layout.rows);
}

void IndexedScreenRects::Rebuild(const uint8_t* indices, const PictureLayout& layout) {
  source_width_ = layout.source_width;
  origin_x_ = layout.rect.x;
  origin_y_ = layout.rect.y;
  first_column_ = layout.columns.first;
  first_row_ = layout.rows.first;
  source_column_ = layout.columns.source_of;
  source_row_ = layout.rows.source_of;
  const size_t pixel_count = static_cast<size_t>(layout.source_width) * layout.source_height;
  single_pixels_ = layout.rect.width == layout.source_width && layout.rect.height == layout.source_height;
  mean_rect_pixels_ = pixel_count == 0 ? 0 : double(layout.rect.width) * layout.rect.height / double(pixel_count);
  index_of_.assign(indices, indices + pixel_count);
  place_in_list_.resize(pixel_count);
  // Counting first lets each list reserve its exact size, so filing the pixels below reallocates
  // nothing.
  std::array<size_t, 256> counts{};
  for (const uint8_t index : index_of_) ++counts[index];
  for (int index = 0; index < 256; ++index) {
    rects_of_index_[index].clear();
    rects_of_index_[index].reserve(counts[index]);
  }
  for (uint32_t offset = 0; offset < pixel_count; ++offset) {
    std::vector<ScreenRect>& list = rects_of_index_[index_of_[offset]];
    place_in_list_[offset] = static_cast<uint32_t>(list.size());
    list.push_back(RectOf(offset));
  }
}

// With a source width of 320, offset 645 is column 5 of row 2. The entry after the last column or
// row gives that run its end.
ScreenRect IndexedScreenRects::RectOf(uint32_t offset) const {
  const int x = static_cast<int>(offset % source_width_);
  const int y = static_cast<int>(offset / source_width_);
  return ScreenRect{first_column_[x], first_row_[y], first_column_[x + 1] - first_column_[x],
                    first_row_[y + 1] - first_row_[y]};
}

// Inverts RectOf: `first` holds window coordinates, while `source_of` counts from the picture's
// own edge, hence the subtraction.
uint32_t IndexedScreenRects::OffsetOf(const ScreenRect& rect) const {
  return static_cast<uint32_t>(source_row_[rect.y - origin_y_]) * source_width_ +
         static_cast<uint32_t>(source_column_[rect.x - origin_x_]);
}

// Takes constant time: removing place 1 of 5 puts the rectangle from place 4 there and records
// place 1 for its pixel. References from RectsOf may dangle afterwards.
void IndexedScreenRects::Move(uint32_t offset, uint8_t index) {
  std::vector<ScreenRect>& old_list = rects_of_index_[index_of_[offset]];
  const uint32_t place = place_in_list_[offset];
  const ScreenRect last = old_list.back();
  old_list[place] = last;
  // If `offset` itself was last, this rewrites its old place, and the new one replaces it below.
  place_in_list_[OffsetOf(last)] = place;
  old_list.pop_back();
  std::vector<ScreenRect>& new_list = rects_of_index_[index];
  place_in_list_[offset] = static_cast<uint32_t>(new_list.size());
  new_list.push_back(RectOf(offset));
  index_of_[offset] = index;
}

}  // namespace platform
