// Opening the window display into an X window that another program made, or
// into the root window: the window is looked up first, so that a wrong number
// is refused before anything is drawn, then SDL takes it over.
#include <SDL.h>

#include "platform/display/window/foreign_window.h"
#include "platform/display/window/open_window_display.h"
#include "platform/display/window/window_opening_steps.h"

namespace platform {
namespace {

WindowOpening OpenInto(const ForeignWindowLookup& lookup, const WindowDisplayOptions& options) {
  WindowOpening opening;
  if (!lookup.found) {
    opening.window_missing = lookup.display_opened;
    opening.failure = lookup.failure;
    return opening;
  }
  // Only SDL's X11 driver can take over an X window.
  if (!StartDesktopVideo("x11", options, opening.failure)) return opening;
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(lookup.window_id)));
  if (window != nullptr) WatchForeignWindow(window);
  return DisplayOnWindow(window, lookup.place, options);
}

}  // namespace

WindowOpening OpenWindowDisplayInto(uint64_t window_id, const WindowDisplayOptions& options) {
  return OpenInto(LookUpForeignWindow(window_id), options);
}

WindowOpening OpenWindowDisplayOnRoot(const WindowDisplayOptions& options) {
  return OpenInto(LookUpRootWindow(), options);
}

}  // namespace platform
