// The steps that every way of opening the window display shares: SDL video
// started with the program's hints, and a window's surface taken into a display.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/display/window/open_window_display.h"

namespace platform {

// Starts SDL video on one of `drivers` (SDL's list, e.g. "x11,wayland"); false, with `failure` saying why, when it
// does not start or, unless the user chose the driver, starts on no desktop.
bool StartDesktopVideo(const char* drivers, const WindowDisplayOptions& options, std::string& failure);
// The window display on `window` at `place`; when its surface cannot be used, the window is destroyed and video
// stopped.
WindowOpening DisplayOnWindow(SDL_Window* window, const WindowPlace& place, const WindowDisplayOptions& options);

}  // namespace platform
