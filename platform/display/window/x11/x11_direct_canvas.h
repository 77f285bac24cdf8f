// The direct canvas on an X window: Xlib requests on the window's own
// connection with a graphics context of its own. Nothing waits for a reply.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/display/window/direct_canvas.h"

namespace platform {

class X11DirectCanvas : public DirectCanvas {
 public:
  // Paints into `window` on `connection` (which must outlive the canvas); asks the server once for the window's visual.
  X11DirectCanvas(::Display* connection, ::Window window);
  ~X11DirectCanvas() override;
  X11DirectCanvas(const X11DirectCanvas&) = delete;
  X11DirectCanvas& operator=(const X11DirectCanvas&) = delete;

  // True when the window's visual takes pixel values as red, green and blue bits, as SDL's surface holds them.
  bool Usable() const { return gc_ != nullptr; }
  // Queues XFillRectangles of `rects` (XDrawPoints when they are single pixels) in `colour`.
  void PaintRects(Rgb colour, const ScreenRect* rects, size_t count, bool single_pixels) override;
  // Hands the queued requests to the X server without waiting for it.
  void Flush();
  // Lets go of the graphics context without a request, for a connection that is gone (the server freed it).
  void Abandon() { gc_ = nullptr; }
  // Window pixels painted so far.
  uint64_t PixelsPainted() const { return pixels_painted_; }

 private:
  unsigned long PixelValue(Rgb colour) const;

  ::Display* connection_;
  ::Window window_;
  GC gc_ = nullptr;
  unsigned long red_mask_ = 0;
  unsigned long green_mask_ = 0;
  unsigned long blue_mask_ = 0;
  bool foreground_known_ = false;
  unsigned long foreground_ = 0;
  uint64_t pixels_painted_ = 0;
  std::vector<XPoint> points_;
  std::vector<XRectangle> rectangles_;
};

}  // namespace platform
