// Opening the window display into an X window that another program made, or
// into the root window: the window is looked up first, so that a wrong number
// is refused before anything is drawn, then SDL takes it over. It is the
// picture's only window: no black windows open beside it, on X11 alone.
#include <SDL.h>

#include "platform/display/window/open_window_display.h"
#include "platform/display/window/window_opening_steps.h"
#include "platform/display/window/x11/foreign_window.h"

namespace platform {
namespace {

WindowOpening OpenInto(const ForeignWindowLookup& lookup, const WindowDisplayOptions& options) {
  WindowOpening opening;
  if (!lookup.found) {
    opening.window_missing = lookup.connection_opened;
    opening.failure = lookup.failure;
    return opening;
  }
  // Another program's window never holds the desktop's idle off: that program decides when the desktop idles.
  WindowDisplayOptions foreign_options = options;
  foreign_options.let_desktop_idle = true;
  // Only SDL's X11 driver can take over an X window.
  if (!StartDesktopVideo("x11", foreign_options, opening.failure)) return opening;
  PictureWindow picture;
  picture.foreign = true;
  picture.window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(lookup.window_id)));
  std::string failure = picture.window == nullptr ? std::string("no window: ") + SDL_GetError() : std::string();
  if (picture.window != nullptr) {
    WatchForeignWindow(picture.window);
    picture.canvas = MakeWindowCanvas(picture.window, foreign_options.canvas, nullptr, failure);
    if (picture.canvas == nullptr) {
      SDL_DestroyWindow(picture.window);
      picture.window = nullptr;
    }
  }
  return DisplayOnPicture(std::move(picture), nullptr, lookup.place, foreign_options, failure);
}

}  // namespace

WindowOpening OpenWindowDisplayInto(uint64_t window_id, const WindowDisplayOptions& options) {
  return OpenInto(LookUpForeignWindow(window_id), options);
}

WindowOpening OpenWindowDisplayOnRoot(const WindowDisplayOptions& options) {
  return OpenInto(LookUpRootWindow(), options);
}

}  // namespace platform
