// Small pushes of SDL's X11 window surface sent in the requests themselves
// (XPutImage) and flushed, instead of through SDL, whose shared-memory push
// ends in a round trip to the server: one more wake-up for every blink.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

#include "platform/display/render/pixel_surface.h"
#include "platform/display/window/x11/x11_connection.h"

namespace platform {

class X11SurfacePush {
 public:
  // The pixels of a push that go in the requests at most: well within the socket's buffer, so that the write does not
  // wait for the server. Measured under Xvfb (program and server CPU together): 8 KiB in the requests cost a fifth of
  // a shared-memory push with its round trip, 64 KiB about the same, 256 KiB three times as much.
  static constexpr uint64_t kLargestPushBytes = 64 * 1024;

  // Pushes into `window` (with a connection) on its own connection; asks the server once for the window's depth.
  explicit X11SurfacePush(const X11Window& window);
  ~X11SurfacePush();
  X11SurfacePush(const X11SurfacePush&) = delete;
  X11SurfacePush& operator=(const X11SurfacePush&) = delete;

  // Describes the surface SDL handed out: `pixels` of `width` x `height`, `pitch_bytes` a row, `bytes_per_pixel` each.
  // False when the window's depth does not take those pixels as they are; Push then takes nothing.
  bool Take(void* pixels, int width, int height, int pitch_bytes, int bytes_per_pixel);
  // Sends `rects` of the taken surface to the window and flushes, without waiting for the server, and returns true;
  // returns false and sends nothing when the rectangles hold more than kLargestPushBytes or no surface is taken.
  bool Push(const std::vector<ScreenRect>& rects);

 private:
  void Drop();

  ::Display* connection_;
  ::Window window_;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  XImage* image_ = nullptr;  // the taken surface, its pixels SDL's
};

}  // namespace platform
