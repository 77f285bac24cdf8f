// Opens the window display: in full-screen windows of its own when there is a
// desktop to open them on, or into an X window that another program made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/display.h"
#include "platform/display/window/present_counts.h"

namespace platform {

// What a window is drawn through.
enum class WindowCanvasChoice {
  kOwnFramebuffer,  // the window's own framebuffer (X11's window surface, Wayland's shared memory), else a renderer
  kRenderer,        // an SDL renderer copying a texture of the window's size; for measurements
};

// What the window display does with the keyboard and the mouse.
enum class WindowInput {
  kKeys,              // keys reach the program
  kEndOnKeyOrButton,  // a key or a mouse button ends the program with exit code 0, as a screen saver's preview
  kNone,              // neither is read: they belong to the screen saver daemon
};

// How the window display presents the graphics picture.
struct WindowDisplayOptions {
  // Converts the whole framebuffer on every present instead of only what changed; for measurements.
  bool repaint_everything_each_present = false;
  WindowCanvasChoice canvas = WindowCanvasChoice::kOwnFramebuffer;
  // On X11's window surface, paints the show's changes straight into the X window; false keeps every change on the
  // surface, for measurements.
  bool draw_into_x_window = true;
  // Where the window counts what it sends, for measurements; none when null.
  WindowPresentCounts* counts = nullptr;
  WindowInput input = WindowInput::kKeys;
  // The desktop's screen saver and power saving may act while the display is open (a screen saver must not hold them
  // off); otherwise the display holds them off while a show runs.
  bool let_desktop_idle = false;
  // After an end the program made itself, the last screen stays up to 3 s or until a key, to be read.
  bool keep_last_screen = true;
};

// Where the window display draws: the window's size, and its place on the desk (the X screen, and the position of
// its top left corner on that screen).
struct WindowPlace {
  int screen = 0;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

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

// Full-screen windows on the desktop, the picture on the display the user is at and black on every other; nullptr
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
