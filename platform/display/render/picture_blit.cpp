// Nearest-neighbour conversion: each window row is converted once and then
// copied to the rows that show the same source row. The sharp-bilinear one
// mixes packed colours byte by byte, so it works in any byte-aligned format.
#include "platform/display/render/picture_blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

// Turns source indices into packed pixels through the colour table, taking all scaling from the
// layout's precomputed tables. The region functions map the source region to window edges, stop
// early if nothing is covered, fill the rows from top to bottom and return the covered rectangle
// for the caller to mark. Converted rows are reused by copying them within the surface. The region
// must lie inside the source picture, and the layout's rectangle inside the surface.
ScreenRect ConvertRegion(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                         const ScreenRect& source_region, const PixelSurface& surface) {
  const int left = layout.columns.first[source_region.x];
  // Entry s + 1 ends the run of source pixel s; the table's extra last entry makes this work for
  // the final column too.
  const int right = layout.columns.first[source_region.x + source_region.width];
  const int top = layout.rows.first[source_region.y];
  const int bottom = layout.rows.first[source_region.y + source_region.height];
  const ScreenRect covered{left, top, right - left, bottom - top};
  if (covered.width <= 0 || covered.height <= 0) return covered;
  const int* source_column = layout.columns.source_of.data() - layout.rect.x;
  const int* source_row = layout.rows.source_of.data() - layout.rect.y;
  // No source row is -1, so the first window row is converted. With 200 rows scaled to 600, each
  // is converted once and copied twice.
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

namespace {

// (256 - weight) parts of `first` and `weight` parts of `second`, each byte on its own.
uint32_t Mix(uint32_t first, uint32_t second, uint32_t weight) {
  const uint32_t keep = 256 - weight;
  // Blends two bytes per multiplication: the mask leaves 8 spare bits above each, and as keep +
  // weight is 256, a sum of at most 255 * 256 cannot spill into the next byte. Bytes 100 and 200
  // at weight 64 give (100 * 192 + 200 * 64) >> 8 = 125.
  const uint32_t even = (((first & 0x00FF00FFu) * keep + (second & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  const uint32_t odd =
      ((((first >> 8) & 0x00FF00FFu) * keep + ((second >> 8) & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  return even | (odd << 8);
}

// One source row mixed across, into the window pixels [left, right).
void MixRow(const uint8_t* source_line, const SharpBilinearAxis& columns, int origin, const PackedColours& colours,
            int left, int right, uint32_t* row) {
  for (int x = left; x < right; ++x) {
    const int offset = x - origin;
    const int column = columns.source_of[offset];
    const uint32_t weight = columns.next_weight[offset];
    const uint32_t here = colours[source_line[column]];
    // The test also keeps column + 1 inside the row: ScaleAxisSharpBilinear gives weight 0 to
    // pixels that show the last source column.
    row[x - left] = weight == 0 ? here : Mix(here, colours[source_line[column + 1]], weight);
  }
}

}  // namespace

ScreenRect ConvertRegionSharpBilinear(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                                      const ScreenRect& source_region, const PixelSurface& surface) {
  const SharpBilinearAxis& columns = layout.sharp_bilinear_columns;
  const SharpBilinearAxis& rows = layout.sharp_bilinear_rows;
  const int left = columns.first[source_region.x];
  const int right = columns.end[source_region.x + source_region.width - 1];
  const int top = rows.first[source_region.y];
  const int bottom = rows.end[source_region.y + source_region.height - 1];
  const ScreenRect covered{left, top, right - left, bottom - top};
  if (covered.width <= 0 || covered.height <= 0) return covered;
  std::vector<uint32_t> lower_row(static_cast<size_t>(covered.width));
  int converted_source_row = -1;
  uint32_t* converted_row = nullptr;
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = surface.Row(y) + left;
    const int source_row = rows.source_of[y - layout.rect.y];
    const uint32_t weight = rows.next_weight[y - layout.rect.y];
    // Only unblended rows are copied, since a blended row depends on its weight as well as on its
    // source row.
    if (weight == 0 && source_row == converted_source_row) {
      std::memcpy(row, converted_row, sizeof(uint32_t) * covered.width);
      continue;
    }
    const uint8_t* source_line = source + static_cast<size_t>(source_row) * layout.source_width;
    MixRow(source_line, columns, layout.rect.x, colours, left, right, row);
    if (weight == 0) {
      converted_source_row = source_row;
      converted_row = row;
      continue;
    }
    MixRow(source_line + layout.source_width, columns, layout.rect.x, colours, left, right, lower_row.data());
    // Both source rows are already mixed across, so blending them downwards in place completes the
    // two-way mix.
    for (int x = 0; x < covered.width; ++x) row[x] = Mix(row[x], lower_row[x], weight);
    converted_source_row = -1;
  }
  return covered;
}

ScreenRect ConvertWholePicture(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                               const PixelSurface& surface) {
  return ConvertRegion(source, layout, colours, ScreenRect{0, 0, layout.source_width, layout.source_height}, surface);
}

ScreenRect FillSourcePixel(const PictureLayout& layout, int x, int y, uint32_t packed, const PixelSurface& surface) {
  const int left = layout.columns.first[x];
  // In a shrunken picture a source pixel may cover nothing: 4 columns shown in 2 give first = {0,
  // 0, 1, 1, 2}, so column 0 has width 0, and Mark ignores the empty block.
  const int right = layout.columns.first[x + 1];
  const int top = layout.rows.first[y];
  const int bottom = layout.rows.first[y + 1];
  for (int row = top; row < bottom; ++row) std::fill(surface.Row(row) + left, surface.Row(row) + right, packed);
  return ScreenRect{left, top, right - left, bottom - top};
}

// Writes opaque_bits alone, which is zero for all three colours but keeps alpha full where the
// format has it. Padding beyond the width stays untouched.
void ClearSurface(const PixelSurface& surface) {
  for (int y = 0; y < surface.height; ++y)
    std::fill(surface.Row(y), surface.Row(y) + surface.width, surface.format.opaque_bits);
}

}  // namespace platform
