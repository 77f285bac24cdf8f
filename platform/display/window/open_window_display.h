// Opens the window display: in full-screen windows of its own when there is a
// desktop to open them on, or into an X window that another program made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/window/window_options.h"

namespace platform {

// The outcome of opening the window display.
struct WindowOpening {
  std::unique_ptr<Display> display;  // nullptr when it did not open
  WindowPlace place;                 // of the picture's window
  bool window_missing = false;       // the window named is not there
  std::string failure;               // why it did not open, one line without the program's name
  // When it opened all the same: the desktop named that gave no window and why (a Wayland socket that is no
  // compositor, with X11 named beside it), one line without the program's name; else empty.
  std::string passed_over;
};

// Full-screen windows on the desktop, the picture on the monitor the user is at and black on every other; nullptr
// when there is none to open, with the reason in `why_not` (empty when neither DISPLAY nor WAYLAND_DISPLAY is set).
// When it opened on X11 passing over a Wayland socket that is no compositor, `why_not` says why that one gave none.
std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options, std::string& why_not);
// The same with `options`, the reason dropped.
std::unique_ptr<Display> OpenWindowDisplay(const WindowDisplayOptions& options);
// The same with the usual options, the reason dropped.
std::unique_ptr<Display> OpenWindowDisplay();
// The same with the picture window's place and the reason.
WindowOpening OpenOwnWindowDisplay(const WindowDisplayOptions& options);

// Draws into the X window `window_id` that another program made (a screen saver's window) on the display DISPLAY
// names: the picture follows the window's size, and the window's destruction ends the program with exit code 0.
// No window of the program's own opens beside it.
WindowOpening OpenWindowDisplayInto(uint64_t window_id, const WindowDisplayOptions& options);
// The same into the root window of that display's default screen.
WindowOpening OpenWindowDisplayOnRoot(const WindowDisplayOptions& options);

}  // namespace platform
