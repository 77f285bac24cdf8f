// The 4:3 fit and the nearest-neighbour tables behind it.
#include "platform/display/render/scaler.h"

#include <algorithm>
#include <cstdint>

namespace platform {

ScreenRect FitPicture(int source_width, int /*source_height*/, int window_width, int window_height) {
  if (source_width <= 0 || window_width <= 0 || window_height <= 0) return {};
  // The monitor was 4:3 whatever the mode, and every mode filled its whole face.
  const int width = std::min<int64_t>(window_width, int64_t{window_height} * 4 / 3);
  const int height = std::min<int64_t>(window_height, (int64_t{width} * 3 + 2) / 4);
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

SharpBilinearAxis ScaleAxisSharpBilinear(int source_count, int destination_origin, int destination_count) {
  SharpBilinearAxis scale;
  const size_t sources = static_cast<size_t>(std::max(source_count, 0));
  scale.source_of.resize(std::max(destination_count, 0));
  scale.next_weight.resize(std::max(destination_count, 0));
  scale.first.assign(sources, destination_origin + destination_count);
  scale.end.assign(sources, destination_origin);
  if (source_count <= 0 || destination_count <= 0) return scale;
  const int64_t prescale = std::max<int64_t>((int64_t{destination_count} + source_count - 1) / source_count, 1);
  const int64_t prescaled_count = prescale * source_count;
  // The centre of window pixel `offset` lies at (2 offset + 1) P / 2D - 1/2 in the prescaled picture of P pixels;
  // the linear reduction mixes the two prescaled pixels either side of it.
  const int64_t denominator = int64_t{destination_count} * 2;
  for (int offset = 0; offset < destination_count; ++offset) {
    const int64_t position = (int64_t{offset} * 2 + 1) * prescaled_count - destination_count;
    const int64_t left = position / denominator;  // never negative: P >= D
    const int64_t fraction = position % denominator;
    const int source = static_cast<int>(left / prescale);
    const bool on_edge = left + 1 < prescaled_count && (left + 1) / prescale != source;
    const uint16_t weight = on_edge ? static_cast<uint16_t>((fraction * 256 + denominator / 2) / denominator) : 0;
    scale.source_of[offset] = source;
    scale.next_weight[offset] = weight;
  }
  // Window pixels only ever move on to later source pixels, so both tables fill in one sweep each.
  int next_source = 0;
  for (int offset = 0; offset < destination_count; ++offset) {
    const int reach = scale.source_of[offset] + (scale.next_weight[offset] > 0 ? 1 : 0);
    while (next_source <= reach && next_source < source_count) scale.first[next_source++] = destination_origin + offset;
  }
  int last_source = source_count - 1;
  for (int offset = destination_count - 1; offset >= 0; --offset) {
    while (last_source >= scale.source_of[offset]) scale.end[last_source--] = destination_origin + offset + 1;
  }
  return scale;
}

PictureLayout LayOutPicture(int source_width, int source_height, int window_width, int window_height) {
  return LayOutPictureIn(source_width, source_height,
                         FitPicture(source_width, source_height, window_width, window_height));
}

PictureLayout LayOutPictureIn(int source_width, int source_height, const ScreenRect& rect) {
  PictureLayout layout;
  layout.source_width = source_width;
  layout.source_height = source_height;
  layout.rect = rect;
  layout.columns = ScaleAxis(source_width, layout.rect.x, layout.rect.width);
  layout.rows = ScaleAxis(source_height, layout.rect.y, layout.rect.height);
  layout.sharp_bilinear_columns = ScaleAxisSharpBilinear(source_width, layout.rect.x, layout.rect.width);
  layout.sharp_bilinear_rows = ScaleAxisSharpBilinear(source_height, layout.rect.y, layout.rect.height);
  return layout;
}

}  // namespace platform
