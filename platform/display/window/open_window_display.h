// Opens the desktop window display, when there is a desktop to open it on.
#pragma once

#include <memory>

#include "platform/display/display.h"
#include "platform/display/window/present_counts.h"

namespace platform {

// How the window display presents the graphics picture.
struct WindowDisplayOptions {
  // Converts the whole framebuffer on every present instead of only what changed; for measurements.
  bool repaint_everything_each_present = false;
  // Paints the show's changes straight into the X window; false keeps every change on the surface, for measurements.
  bool draw_into_x_window = true;
  // Where the window counts what it sends, for measurements; none when null.
  WindowPresentCounts* counts = nullptr;
};

// A full-screen window on the desktop, or nullptr when neither DISPLAY nor WAYLAND_DISPLAY is set or SDL video cannot
// start.
std::unique_ptr<Display> OpenWindowDisplay();
// The same with `options`.
std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options);

}  // namespace platform
