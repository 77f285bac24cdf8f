// Nearest-neighbour conversion: each window row is converted once and then
// copied to the rows that show the same source row.
#include "platform/display/render/picture_blit.h"

#include <algorithm>
#include <cstring>

namespace platform {

ScreenRect ConvertRegion(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                         const ScreenRect& source_region, const PixelSurface& surface) {
  const int left = layout.columns.first[source_region.x];
  const int right = layout.columns.first[source_region.x + source_region.width];
  const int top = layout.rows.first[source_region.y];
  const int bottom = layout.rows.first[source_region.y + source_region.height];
  const ScreenRect covered{left, top, right - left, bottom - top};
  if (covered.width <= 0 || covered.height <= 0) return covered;
  const int* source_column = layout.columns.source_of.data() - layout.rect.x;
  const int* source_row = layout.rows.source_of.data() - layout.rect.y;
  int converted_source_row = -1;
  uint32_t* converted_row = nullptr;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = surface.Row(y) + left;
    if (source_row[y] == converted_source_row) {
      std::memcpy(row, converted_row, sizeof(uint32_t) * covered.width);
      continue;
    }
    const uint8_t* source_line = source + static_cast<size_t>(source_row[y]) * layout.source_width;
    for (int x = left; x < right; ++x) row[x - left] = colours[source_line[source_column[x]]];
    converted_source_row = source_row[y];
    converted_row = row;
  }
  return covered;
}

ScreenRect ConvertWholePicture(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                               const PixelSurface& surface) {
  return ConvertRegion(source, layout, colours, ScreenRect{0, 0, layout.source_width, layout.source_height}, surface);
}

ScreenRect FillSourcePixel(const PictureLayout& layout, int x, int y, uint32_t packed, const PixelSurface& surface) {
  const int left = layout.columns.first[x];
  const int right = layout.columns.first[x + 1];
  const int top = layout.rows.first[y];
  const int bottom = layout.rows.first[y + 1];
  for (int row = top; row < bottom; ++row) std::fill(surface.Row(row) + left, surface.Row(row) + right, packed);
  return ScreenRect{left, top, right - left, bottom - top};
}

void ClearSurface(const PixelSurface& surface) {
  for (int y = 0; y < surface.height; ++y)
    std::fill(surface.Row(y), surface.Row(y) + surface.width, surface.format.opaque_bits);
}

}  // namespace platform
