// Opens the desktop window display, when there is a desktop to open it on.
#pragma once

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace platform {

// What a window is drawn through.
enum class WindowCanvasChoice {
  kOwnFramebuffer,  // the window's own framebuffer (X11's window surface, Wayland's shared memory), else a renderer
  kRenderer,        // an SDL renderer scaling a texture of the picture's size; for measurements
};

// How the window display presents the graphics picture.
struct WindowDisplayOptions {
  // Converts the whole framebuffer on every present instead of only what changed; for measurements.
  bool repaint_everything_each_present = false;
  WindowCanvasChoice canvas = WindowCanvasChoice::kOwnFramebuffer;
};

// Full-screen windows on the desktop, the picture on the display the user is at and black on every other; nullptr
// when there is none to open, with the reason in `why_not` (empty when neither DISPLAY nor WAYLAND_DISPLAY is set).
std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options, std::string& why_not);
// The same with the usual options, the reason dropped.
std::unique_ptr<Display> OpenWindowDisplay();

}  // namespace platform
