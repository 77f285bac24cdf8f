// Brings a window's picture of the 256-colour framebuffer up to date by
// painting only what changed straight into the window: a palette change as
// one request for every rectangle of that index, a plot as its own rectangle,
// a change of the index under most of the picture as one fill of all of it.
// When that would cost more than repainting the whole picture, it says so
// instead.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/display/picture_change_reader.h"
#include "platform/display/render/scaler.h"
#include "platform/display/window/direct_canvas.h"
#include "platform/display/window/indexed_screen_rects.h"
#include "platform/video_state.h"

namespace platform {

// What the changes cost the program and the X server together, in pixels of a whole repaint (converting a pixel
// into the surface and pushing it). Measured under Xvfb by bench-window-drawing-costs: a repaint 1.2-1.6 ns a pixel,
// a request with its colour change and its share of a flush about 3.2 us, a single pixel drawn as a point about
// 8 ns, a rectangle about 40 ns and 0.8 ns more for each pixel it fills; one rectangle over the whole picture fills
// a pixel ten times faster than a small one does, about 0.07 ns, against a repaint's 0.7 ns; the lights painted again
// over it, scattered over the whole picture, cost 32 ns each as 2x2 rectangles, 40 pushed pixels.
struct DirectDrawingCosts {
  static constexpr double kRequestPixels = 2200;
  static constexpr double kPointPixels = 6;
  static constexpr double kRectanglePixels = 27;
  static constexpr double kFilledPixelPixels = 0.65;
  static constexpr double kWholeFillPixelPixels = 0.1;
  static constexpr double kLightOverAFillPixels = 40;

  // Painting `rect_count` rectangles of `rect_pixels` window pixels each in `request_count` requests; `points`: 1x1
  // rectangles.
  static double Painting(double request_count, double rect_count, double rect_pixels, bool points) {
    const double rect = points ? kPointPixels : kRectanglePixels + rect_pixels * kFilledPixelPixels;
    return request_count * kRequestPixels + rect_count * rect;
  }
  // Filling a picture of `picture_pixels` window pixels in one colour, as one request of one rectangle, and painting
  // `rect_count` rectangles of `rect_pixels` window pixels each over it again in `request_count` requests.
  static double LightsOverAFill(double picture_pixels, double request_count, double rect_count, double rect_pixels,
                                bool points) {
    const double rect =
        points ? kPointPixels : std::max(kRectanglePixels + rect_pixels * kFilledPixelPixels, kLightOverAFillPixels);
    return kRequestPixels + kRectanglePixels + picture_pixels * kWholeFillPixelPixels + request_count * kRequestPixels +
           rect_count * rect;
  }
  // Repainting and pushing a picture of `picture_pixels` window pixels.
  static double WholeRepaint(double picture_pixels) { return picture_pixels; }
};

class DirectPresenter {
 public:
  enum class Outcome {
    kUpToDate,      // nothing changed
    kDrawn,         // the changes went through the canvas
    kRepaintWhole,  // nothing went through the canvas: the caller must repaint the whole picture
  };

  // True when `layout` can be drawn rectangle by rectangle.
  static bool CanDraw(const PictureLayout& layout) { return IndexedScreenRects::Representable(layout); }

  // Forgets what the window shows, so the next Present asks for a whole repaint.
  void Invalidate() { changes_.Invalidate(); }

  // Brings the window up to `video` laid out by `layout` (one CanDraw accepts, the same since the last Invalidate):
  // paints the changes through `canvas`, or asks for a whole repaint when that is cheaper, when the picture was
  // started over, or when `canvas` is null because a whole repaint comes anyway. Afterwards the window counts as
  // showing `video`.
  Outcome Present(const VideoState& video, const PictureLayout& layout, DirectCanvas* canvas) {
    return Present(video, video.palette, layout, canvas);
  }
  // The same with the picture's colours from `palette` (the video state's, perhaps with a background flash) instead
  // of the video state's palette.
  Outcome Present(const VideoState& video, const Palette& palette, const PictureLayout& layout, DirectCanvas* canvas);

  // The rectangles of every pixel of each index, as the window shows them.
  const IndexedScreenRects& Rects() const { return rects_; }

 private:
  void Rebuild(const VideoState& video, const Palette& palette, const PictureLayout& layout);
  // Weighs the ways to paint the changes read by the last present against a whole repaint: true when painting is
  // cheaper, with the recoloured index to paint by filling the whole picture chosen in filled_index_ (or none).
  bool ChoosePainting(const PictureLayout& layout);
  void Paint(DirectCanvas& canvas, const PictureLayout& layout);
  // Paints the recoloured `filled_index_` as one fill of the whole picture, then every other index over it.
  void PaintOverAFill(DirectCanvas& canvas, const PictureLayout& layout);

  PictureChangeReader changes_;
  IndexedScreenRects rects_;
  // The changes of one present: source pixels plotted with a new index, and indices with a new colour.
  std::vector<uint32_t> plotted_;
  std::vector<uint8_t> recoloured_;
  std::array<bool, 256> index_recoloured_{};
  // A recolour of the index that holds most of the picture (the background's flash) costs little as one fill of all
  // of it with the few pixels of the other indices painted again over it; -1 when the changes go as they are.
  int filled_index_ = -1;
  // Room for the plotted rectangles of one present, kept between presents.
  std::vector<std::pair<uint8_t, ScreenRect>> plotted_rects_;
  std::vector<ScreenRect> run_;
};

}  // namespace platform
