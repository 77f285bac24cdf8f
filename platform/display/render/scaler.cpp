// The 4:3 fit and the nearest-neighbour tables behind it.
#include "platform/display/render/scaler.h"

#include <algorithm>

namespace platform {

ScreenRect FitPicture(int source_width, int /*source_height*/, int window_width, int window_height) {
  if (source_width <= 0 || window_width <= 0 || window_height <= 0) return {};
  // The monitor was 4:3 whatever the mode, so only the width decides the scale.
  const int widest = std::min(window_width, window_height * 4 / 3);
  int width = widest;
  if (widest >= source_width) width = widest / source_width * source_width;
  int height = (width * 3 + 2) / 4;
  height = std::min(height, window_height);
  return ScreenRect{(window_width - width) / 2, (window_height - height) / 2, width, height};
}

AxisScale ScaleAxis(int source_count, int destination_origin, int destination_count) {
  AxisScale scale;
  scale.source_of.resize(std::max(destination_count, 0));
  scale.first.assign(static_cast<size_t>(std::max(source_count, 0)) + 1, destination_origin + destination_count);
  if (source_count <= 0 || destination_count <= 0) return scale;
  // Each window pixel shows the source pixel under its centre.
  int next_source = 0;
  for (int offset = 0; offset < destination_count; ++offset) {
    const int source = static_cast<int>((int64_t{offset} * 2 + 1) * source_count / (int64_t{destination_count} * 2));
    scale.source_of[offset] = source;
    while (next_source <= source) scale.first[next_source++] = destination_origin + offset;
  }
  return scale;
}

PictureLayout LayOutPicture(int source_width, int source_height, int window_width, int window_height) {
  PictureLayout layout;
  layout.source_width = source_width;
  layout.source_height = source_height;
  layout.rect = FitPicture(source_width, source_height, window_width, window_height);
  layout.columns = ScaleAxis(source_width, layout.rect.x, layout.rect.width);
  layout.rows = ScaleAxis(source_height, layout.rect.y, layout.rect.height);
  return layout;
}

}  // namespace platform
