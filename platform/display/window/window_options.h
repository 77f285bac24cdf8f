// What the window display is asked for when it opens: which canvas, which
// input, what it may let the desktop do, where its window is on the desk.
#pragma once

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

}  // namespace platform
