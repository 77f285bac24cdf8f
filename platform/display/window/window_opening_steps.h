// The steps that every way of opening the window display shares: SDL video
// started with the program's hints, and a window with its canvas taken into a
// display.
#pragma once

#include <memory>
#include <string>

#include "platform/display/window/open_window_display.h"
#include "platform/display/window/picture_window.h"
#include "platform/display/window/wayland/wayland_connection.h"

namespace platform {

// Starts SDL video on one of `drivers` (SDL's list, e.g. "x11,wayland"); false, with `failure` saying why, when it
// does not start or, unless the user chose the driver, starts on no desktop.
bool StartDesktopVideo(const char* drivers, const WindowDisplayOptions& options, std::string& failure);
// The window display on `picture` at `place`, with `wayland` the desktop's Wayland connection (or nullptr); when the
// picture has no window, the opening says why with `failure` and video is stopped.
WindowOpening DisplayOnPicture(PictureWindow picture, std::unique_ptr<WaylandConnection> wayland,
                               const WindowPlace& place, const WindowDisplayOptions& options,
                               const std::string& failure);

}  // namespace platform
