// A surface in plain memory for the render tests, with a pitch wider
// than the picture so that row arithmetic mistakes show.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/display/render/pixel_surface.h"

namespace window_testing {

struct MemorySurface {
  MemorySurface(int width, int height, platform::PixelFormat format = {})
      : pixels(static_cast<size_t>(width + 7) * height, 0xDEADBEEF) {
    surface.pixels = pixels.data();
    surface.width = width;
    surface.height = height;
    surface.pitch_pixels = width + 7;
    surface.format = format;
  }
  uint32_t At(int x, int y) const { return surface.Row(y)[x]; }
  std::vector<uint32_t> pixels;
  platform::PixelSurface surface;
};

}  // namespace window_testing
