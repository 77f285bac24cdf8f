// Where and how big a picture appears on a screen of any size: always 4:3, centred on
// black, nearest neighbour, and a whole multiple of its width where one fits.
#pragma once

#include <vector>

#include "platform/display/render/pixel_surface.h"

namespace platform {

// The window rectangle for a source_width x source_height picture shown 4:3 in a window_width x window_height window.
ScreenRect FitPicture(int source_width, int source_height, int window_width, int window_height);

// One axis of the nearest-neighbour scaling: which source pixel each window
// pixel shows, and the run of window pixels each source pixel covers.
struct AxisScale {
  std::vector<int> source_of;  // by window pixel offset within the picture
  std::vector<int> first;      // by source pixel, absolute window coordinate; one extra entry ends the last run
};

// The scaling of source_count pixels onto destination_count window pixels starting at destination_origin.
AxisScale ScaleAxis(int source_count, int destination_origin, int destination_count);

// A picture's full placement in one window.
struct PictureLayout {
  int source_width = 0;
  int source_height = 0;
  ScreenRect rect;
  AxisScale columns;
  AxisScale rows;
};

// The layout of a source_width x source_height picture in a window_width x window_height window.
PictureLayout LayOutPicture(int source_width, int source_height, int window_width, int window_height);

}  // namespace platform
