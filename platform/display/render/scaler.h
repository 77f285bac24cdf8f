// Where and how big a picture appears on a screen of any size: the largest 4:3
// rectangle that fits, centred on black, scaled sharply.
#pragma once

#include <cstdint>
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

// One axis of the sharp-bilinear scaling: the source enlarged by the scale rounded up to a whole number, then reduced
// linearly to the window, so a window pixel shows one source pixel or, on the edge between two, a blend of both.
struct SharpBilinearAxis {
  std::vector<int> source_of;         // by window pixel offset: the source pixel under its centre, or the first of two
  std::vector<uint16_t> next_weight;  // by window pixel offset: how much of source_of + 1 it shows, in 256ths
  std::vector<int> first;  // by source pixel s: the first window pixel (absolute) showing any of s, s + 1, ...
  std::vector<int> end;    // by source pixel s: one past the last window pixel (absolute) showing any of 0 .. s
};

// The sharp-bilinear scaling of source_count pixels onto destination_count window pixels from destination_origin.
SharpBilinearAxis ScaleAxisSharpBilinear(int source_count, int destination_origin, int destination_count);

// A picture's full placement in one window.
struct PictureLayout {
  int source_width = 0;
  int source_height = 0;
  ScreenRect rect;
  AxisScale columns;
  AxisScale rows;
  SharpBilinearAxis sharp_bilinear_columns;
  SharpBilinearAxis sharp_bilinear_rows;
};

// The layout of a source_width x source_height picture in a window_width x window_height window.
PictureLayout LayOutPicture(int source_width, int source_height, int window_width, int window_height);
// The layout of a source_width x source_height picture scaled into `rect`, whatever its shape (a canvas that the page
// itself stretches to 4:3 takes the picture at its own size).
PictureLayout LayOutPictureIn(int source_width, int source_height, const ScreenRect& rect);

}  // namespace platform
