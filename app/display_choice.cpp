// The choice between the display backends that this build contains, and the
// line that tells why a desktop named gave no window when another screen opens.
#include "app/display_choice.h"

#include <cstdio>

#if DAZZLE_HAS_WINDOW_DISPLAY
#include "platform/display/window/open_window_display.h"
#endif
#if DAZZLE_HAS_TERMINAL_DISPLAY
#include "platform/display/terminal/open_terminal_display.h"
#endif
#if DAZZLE_HAS_BROWSER_DISPLAY
#include "platform/display/browser/open_browser_display.h"
#endif

#if DAZZLE_HAS_BROWSER_DISPLAY
// A web page is the program's only screen in the WebAssembly build.
std::unique_ptr<platform::Display> ChooseDisplay(std::string& /*missing*/) { return platform::OpenBrowserDisplay(); }
#else
std::unique_ptr<platform::Display> ChooseDisplay(std::string& missing) {
  std::unique_ptr<platform::Display> display;
  // Why the desktop, when one is named, gave no window.
  [[maybe_unused]] std::string no_window;
#if DAZZLE_HAS_WINDOW_DISPLAY
  display = platform::OpenWindowDisplay(platform::WindowDisplayOptions{}, no_window);
  if (display) {
    if (!no_window.empty()) std::fprintf(stderr, "dazzle-beads: %s\n", no_window.c_str());
    return display;
  }
#endif
#if DAZZLE_HAS_TERMINAL_DISPLAY
  // Said before the terminal display takes the screen, so that the line stays to be read after it.
  if (!no_window.empty() && platform::ControllingTerminalPresent()) {
    std::fprintf(stderr, "dazzle-beads: no window (%s); the show runs in the terminal\n", no_window.c_str());
  }
  display = platform::OpenTerminalDisplay();
  if (display) return display;
#endif
#if DAZZLE_HAS_WINDOW_DISPLAY || DAZZLE_HAS_TERMINAL_DISPLAY
  const std::string window =
      no_window.empty() ? "no desktop display (DISPLAY or WAYLAND_DISPLAY)" : "no window (" + no_window + ")";
  missing = window + " and no controlling terminal";
#else
  missing = "this build has no display backend yet";
#endif
  return nullptr;
}
#endif
