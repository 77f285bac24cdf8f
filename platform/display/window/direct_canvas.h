// What the window's direct drawing paints through: requests that fill
// rectangles of the window in one colour, as a window system takes them. The
// X11 direct canvas sends them to the X server; tests paint them into memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display/render/pixel_surface.h"
#include "platform/display/vga_colours.h"

namespace platform {

class DirectCanvas {
 public:
  virtual ~DirectCanvas() = default;
  // Queues one painting of the `count` rectangles at `rects` (within the window system's 16-bit range) in `colour`;
  // `single_pixels` says every rectangle is 1x1.
  virtual void PaintRects(Rgb colour, const ScreenRect* rects, size_t count, bool single_pixels) = 0;
};

}  // namespace platform
