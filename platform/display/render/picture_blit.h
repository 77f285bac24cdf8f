// Drawing an indexed source picture into a surface through a table of packed
// colours, scaled by a PictureLayout: the whole picture, a region, or one pixel,
// nearest neighbour, or a region sharp-bilinear.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/render/pixel_surface.h"
#include "platform/display/render/scaler.h"

namespace platform {

// Packed surface pixels by source index.
using PackedColours = std::array<uint32_t, 256>;

// Converts the source region (x, y, width, height in source pixels) into the surface; returns the window rectangle it
// covered.
ScreenRect ConvertRegion(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                         const ScreenRect& source_region, const PixelSurface& surface);

// Converts the window pixels that show any of the source region through the sharp-bilinear tables; returns the window
// rectangle it covered.
ScreenRect ConvertRegionSharpBilinear(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                                      const ScreenRect& source_region, const PixelSurface& surface);

// Converts the whole source picture into the surface; returns the picture's window rectangle.
ScreenRect ConvertWholePicture(const uint8_t* source, const PictureLayout& layout, const PackedColours& colours,
                               const PixelSurface& surface);

// Fills the window block that source pixel (x, y) covers with `packed`; returns that block.
ScreenRect FillSourcePixel(const PictureLayout& layout, int x, int y, uint32_t packed, const PixelSurface& surface);

// Paints the whole surface black.
void ClearSurface(const PixelSurface& surface);

}  // namespace platform
