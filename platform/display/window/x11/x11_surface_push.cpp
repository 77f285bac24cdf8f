// An image header over SDL's surface memory, made without a request: Xlib
// copies each rectangle's rows into the request, so SDL may reuse the memory
// as soon as XPutImage returns and nothing need wait for the server.
#include "platform/display/window/x11/x11_surface_push.h"

#include <SDL_endian.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace platform {

X11SurfacePush::X11SurfacePush(const X11Window& window) : connection_(window.connection), window_(window.window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection_, window_, &attributes) == 0 || attributes.visual == nullptr) return;
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(connection_, window_, GCGraphicsExposures, &values);
}

X11SurfacePush::~X11SurfacePush() {
  Drop();
  if (gc_ != nullptr) XFreeGC(connection_, gc_);
}

void X11SurfacePush::Drop() {
  if (image_ == nullptr) return;
  image_->data = nullptr;  // SDL's memory, not the image's to free
  XDestroyImage(image_);
  image_ = nullptr;
}

bool X11SurfacePush::Take(void* pixels, int width, int height, int pitch_bytes, int bytes_per_pixel) {
  Drop();
  if (gc_ == nullptr || pixels == nullptr || width <= 0 || height <= 0) return false;
  image_ = XCreateImage(connection_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, static_cast<char*>(pixels),
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, pitch_bytes);
  if (image_ == nullptr) return false;
  // The surface's pixels are in this machine's order; Xlib swaps them for a server that wants the other.
  image_->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
  if (image_->bits_per_pixel != bytes_per_pixel * 8) {
    Drop();
    return false;
  }
  return true;
}

bool X11SurfacePush::Push(const std::vector<ScreenRect>& rects) {
  if (image_ == nullptr) return false;
  const uint64_t bytes_per_pixel = static_cast<uint64_t>(image_->bits_per_pixel / 8);
  uint64_t bytes = 0;
  for (const ScreenRect& rect : rects) bytes += uint64_t(rect.width) * uint64_t(rect.height) * bytes_per_pixel;
  if (bytes > kLargestPushBytes) return false;
  for (const ScreenRect& rect : rects) {
    // XPutImage reads wherever it is told: the rectangle is kept within the surface.
    const int x = std::max(rect.x, 0);
    const int y = std::max(rect.y, 0);
    const int width = std::min(rect.x + rect.width, image_->width) - x;
    const int height = std::min(rect.y + rect.height, image_->height) - y;
    if (width <= 0 || height <= 0) continue;
    XPutImage(connection_, window_, gc_, image_, x, y, x, y, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
  }
  XFlush(connection_);
  return true;
}

}  // namespace platform
