// What the window display sent to the window system so far, as a benchmark
// or a test reads it from the display: pushes of the surface told from
// drawing straight into the window.
#pragma once

#include <cstdint>

namespace platform {

struct WindowPresentCounts {
  uint64_t surface_pushes = 0;  // pushes of the surface, one for each present that changed it
  uint64_t pushed_pixels = 0;   // window pixels in those pushes
  uint64_t drawn_pixels = 0;    // window pixels painted straight into the X window
  uint64_t x_requests = 0;      // X protocol requests issued on the window's connection, pushes and drawing alike
};

}  // namespace platform
