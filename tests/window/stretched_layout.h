// A picture laid out over any window rectangle, at whatever scale that
// makes (non-integer too), for the direct drawing tests.
#pragma once

#include "platform/display/render/scaler.h"

namespace window_testing {

inline platform::PictureLayout StretchedLayout(int source_width, int source_height, const platform::ScreenRect& rect) {
  platform::PictureLayout layout;
  layout.source_width = source_width;
  layout.source_height = source_height;
  layout.rect = rect;
  layout.columns = platform::ScaleAxis(source_width, rect.x, rect.width);
  layout.rows = platform::ScaleAxis(source_height, rect.y, rect.height);
  return layout;
}

}  // namespace window_testing
