// A plain X window of the test's own on a test's X server, for driving the
// direct canvas without SDL or for covering another client's window: opened
// mapped, read back pixel by pixel, given whole pictures as a push gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/render/pixel_surface.h"
#include "platform/display/window/x11/x11_connection.h"

namespace window_e2e {

class OwnXWindow {
 public:
  // Opens a width x height window of pixel value `background` at (x, y) of `display_name`'s screen, above every
  // other, and waits until it is shown.
  OwnXWindow(const std::string& display_name, int width, int height, int x = 0, int y = 0, uint32_t background = 0);
  ~OwnXWindow();
  OwnXWindow(const OwnXWindow&) = delete;
  OwnXWindow& operator=(const OwnXWindow&) = delete;

  // The connection and window, or a null connection when the server could not be reached.
  const platform::X11Window& Window() const { return window_; }
  // The pixel values inside `rect`, row by row, read back from the server.
  std::vector<uint32_t> Read(const platform::ScreenRect& rect) const;
  // Puts `rect` of `surface` into the window at the same place.
  void Put(const platform::PixelSurface& surface, const platform::ScreenRect& rect) const;

 private:
  platform::X11Window window_;
};

}  // namespace window_e2e
