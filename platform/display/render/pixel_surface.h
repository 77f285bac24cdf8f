// A 32-bit pixel buffer as the presenters draw into it: a window's surface
// or a canvas in the program, plain memory in tests. Knows nothing of SDL.
#pragma once

#include <cstdint>

#include "platform/display/vga_colours.h"

namespace platform {

// Where the 8-bit red, green and blue levels sit in a 32-bit pixel.
struct PixelFormat {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t opaque_bits = 0;  // set in every pixel: a full alpha channel where the surface has one (a canvas)
  uint32_t Pack(Rgb colour) const {
    return (uint32_t{colour.red} << red_shift) | (uint32_t{colour.green} << green_shift) |
           (uint32_t{colour.blue} << blue_shift) | opaque_bits;
  }
};

// A rectangle in surface pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect& other) const {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
};

struct PixelSurface {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch_pixels = 0;  // distance from one row to the next
  PixelFormat format;

  uint32_t* Row(int y) const { return pixels + static_cast<int64_t>(y) * pitch_pixels; }
};

}  // namespace platform
