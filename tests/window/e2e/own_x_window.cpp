// Plain Xlib: a simple window, XGetImage to read it, XPutImage to fill it.
#include "tests/window/e2e/own_x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_e2e {

// Opens its own connection to an X server, creates one window there and copies pixels between that
// window and client memory through XImages. The constructor stores the connection and window only
// once the window has been exposed, and returns early when the display cannot be opened. Read and
// Put therefore need an opened connection.
OwnXWindow::OwnXWindow(const std::string& display_name, int width, int height, int x, int y, uint32_t background) {
  ::Display* connection = XOpenDisplay(display_name.c_str());
  if (connection == nullptr) return;
  const ::Window window =
      XCreateSimpleWindow(connection, DefaultRootWindow(connection), x, y, width, height, 0, 0, background);
  XSetWindowAttributes attributes{};
  // Keeps a window manager from moving, resizing or framing the window. The server looks at this
  // when the window is mapped, so it is set first.
  attributes.override_redirect = True;
  XChangeWindowAttributes(connection, window, CWOverrideRedirect, &attributes);
  // Selected before mapping: otherwise the first Expose could be missed and the loop below would
  // block.
  XSelectInput(connection, window, ExposureMask);
  XMapRaised(connection, window);
  XEvent event;
  do XNextEvent(connection, &event);
  while (event.type != Expose);
  window_ = platform::X11Window{connection, window};
}

OwnXWindow::~OwnXWindow() {
  // Closing the connection also destroys the window, so that needs no call of its own.
  if (window_.connection != nullptr) XCloseDisplay(window_.connection);
}

std::vector<uint32_t> OwnXWindow::Read(const platform::ScreenRect& rect) const {
  std::vector<uint32_t> pixels;
  XImage* image =
      XGetImage(window_.connection, window_.window, rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<size_t>(rect.width) * rect.height);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
  }
  XDestroyImage(image);
  return pixels;
}

void OwnXWindow::Put(const platform::PixelSurface& surface, const platform::ScreenRect& rect) const {
  // Fetched for its depth and pixel layout, which match the window; the loop overwrites every
  // pixel.
  XImage* image =
      XGetImage(window_.connection, window_.window, rect.x, rect.y, rect.width, rect.height, AllPlanes, ZPixmap);
  if (image == nullptr) return;
  for (int y = 0; y < rect.height; ++y) {
    // The surface is indexed in window coordinates, the image from the corner of rect: with rect.x
    // 10, image column 3 takes surface column 13.
    for (int x = 0; x < rect.width; ++x) XPutPixel(image, x, y, surface.Row(rect.y + y)[rect.x + x]);
  }
  XPutImage(window_.connection, window_.window, DefaultGC(window_.connection, DefaultScreen(window_.connection)), image,
            0, 0, rect.x, rect.y, rect.width, rect.height);
  XDestroyImage(image);
}

}  // namespace window_e2e
