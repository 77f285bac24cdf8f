// Colours become pixel values through the visual's channel masks; rectangles
// are copied into Xlib's own types, which Xlib then copies into its buffer.
#include "platform/display/window/x11/x11_direct_canvas.h"

#include <X11/Xutil.h>

#include <bitset>

namespace platform {
namespace {

// An 8-bit level placed into the bits of `mask`.
unsigned long Channel(uint8_t level, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const int bits = static_cast<int>(std::bitset<64>(mask).count());
  const unsigned long value = bits >= 8 ? (static_cast<unsigned long>(level) << (bits - 8)) : (level >> (8 - bits));
  return (value << shift) & mask;
}

}  // namespace

X11DirectCanvas::X11DirectCanvas(::Display* connection, ::Window window) : connection_(connection), window_(window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection_, window_, &attributes) == 0 || attributes.visual == nullptr) return;
  const Visual* visual = attributes.visual;
  // A DirectColor visual (Xvfb's default at 24 bits) takes the same values through its colour map as SDL's surface
  // pushes, so a pixel painted here looks the same as the surface's.
  const bool channels = visual->c_class == TrueColor || visual->c_class == DirectColor;
  if (!channels || visual->red_mask == 0 || visual->green_mask == 0 || visual->blue_mask == 0) return;
  red_mask_ = visual->red_mask;
  green_mask_ = visual->green_mask;
  blue_mask_ = visual->blue_mask;
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(connection_, window_, GCGraphicsExposures, &values);
}

X11DirectCanvas::~X11DirectCanvas() {
  if (gc_ != nullptr) XFreeGC(connection_, gc_);
}

unsigned long X11DirectCanvas::PixelValue(Rgb colour) const {
  return Channel(colour.red, red_mask_) | Channel(colour.green, green_mask_) | Channel(colour.blue, blue_mask_);
}

void X11DirectCanvas::PaintRects(Rgb colour, const ScreenRect* rects, size_t count, bool single_pixels) {
  if (gc_ == nullptr || count == 0) return;
  const unsigned long pixel = PixelValue(colour);
  if (!foreground_known_ || pixel != foreground_) {
    XSetForeground(connection_, gc_, pixel);
    foreground_ = pixel;
    foreground_known_ = true;
  }
  if (single_pixels) {
    points_.resize(count);
    for (size_t place = 0; place < count; ++place) {
      points_[place] = XPoint{static_cast<short>(rects[place].x), static_cast<short>(rects[place].y)};
    }
    XDrawPoints(connection_, window_, gc_, points_.data(), static_cast<int>(count), CoordModeOrigin);
    pixels_painted_ += count;
    return;
  }
  rectangles_.resize(count);
  for (size_t place = 0; place < count; ++place) {
    const ScreenRect& rect = rects[place];
    rectangles_[place] = XRectangle{static_cast<short>(rect.x), static_cast<short>(rect.y),
                                    static_cast<unsigned short>(rect.width), static_cast<unsigned short>(rect.height)};
    pixels_painted_ += uint64_t(rect.width) * uint64_t(rect.height);
  }
  XFillRectangles(connection_, window_, gc_, rectangles_.data(), static_cast<int>(count));
}

void X11DirectCanvas::Flush() { XFlush(connection_); }

}  // namespace platform
