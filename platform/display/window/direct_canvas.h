// What the window's direct drawing paints through: requests that fill boxes
// of the window in one colour, as a window system takes them. The X11 canvas
// sends them to the X server; tests paint them into memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/display/vga_colours.h"

namespace platform {

// A box of window pixels in the window system's own ranges (X counts in 16 bits).
struct ScreenBox {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;
};

class DirectCanvas {
 public:
  virtual ~DirectCanvas() = default;
  // Queues one painting of the `count` boxes at `boxes` in `colour`; `single_pixels` says every box is 1x1.
  virtual void PaintBoxes(Rgb colour, const ScreenBox* boxes, size_t count, bool single_pixels) = 0;
};

}  // namespace platform
