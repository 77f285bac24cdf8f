// What the window display sent to the window system, counted so that a
// benchmark can tell pushes of the surface from drawing into the window.
#pragma once

#include <cstdint>

namespace platform {

struct WindowPresentCounts {
  uint64_t presents = 0;        // presents that sent anything
  uint64_t surface_pushes = 0;  // pushes of surface rectangles, one SDL_UpdateWindowSurfaceRects each
  uint64_t pushed_pixels = 0;   // window pixels in those pushes
  uint64_t drawn_pixels = 0;    // window pixels painted straight into the X window
  uint64_t x_requests = 0;      // X protocol requests the presents issued, pushes and drawing alike
};

}  // namespace platform
