// Opening the window that shows the picture, full-screen on the monitor the
// user is at: under X11 the one holding the pointer, under Wayland the output
// the compositor gives a new window (its focused one), else the primary.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/display/window/wayland/wayland_connection.h"
#include "platform/display/window/window_canvas.h"

namespace platform {

struct PictureWindow {
  SDL_Window* window = nullptr;
  std::unique_ptr<WindowCanvas> canvas;
  int monitor_index = 0;  // SDL's display index of the monitor it covers
  // Another program made the window (a screen saver's): it stays where it is, with no black windows beside it.
  bool foreign = false;
};

// The picture's window with its canvas, full screen; no window when none can be had, with SDL's reason in `why_not`.
// `wayland` is the desktop's Wayland connection; when none is given and the window is on Wayland, it is made.
PictureWindow OpenPictureWindow(WindowCanvasChoice choice, std::unique_ptr<WaylandConnection>& wayland,
                                std::string& why_not);

}  // namespace platform
