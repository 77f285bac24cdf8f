// A window that another program made and the window display draws into (a
// screen saver's window): looked up before SDL takes it, then watched for its
// destruction, which must end the program instead of an X error ending it;
// the program's own window is watched the same way.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/display/window/window_options.h"

namespace platform {

// What the X server said about a window before SDL took it.
struct ForeignWindowLookup {
  bool connection_opened = false;  // a connection to the X display that DISPLAY names was opened
  bool found = false;              // and it has the window
  uint64_t window_id = 0;
  WindowPlace place;
  std::string failure;  // why not, one line
};

// Looks `window_id` up on the X display that DISPLAY names, over a connection of its own, so that a wrong number
// cannot end the program inside SDL.
ForeignWindowLookup LookUpForeignWindow(uint64_t window_id);
// The same for the root window of that display's default screen.
ForeignWindowLookup LookUpRootWindow();

// From now on, on the X connection of `window`: resizes and exposes of the window reach SDL, which turns them into its
// window events; its destruction, and X errors about it once it is gone, mark it gone instead of ending the process.
void WatchForeignWindow(SDL_Window* window);
// The same for the program's own picture window (SDL made it, so its events reach SDL already): another client that
// destroys it ends the program as its close button does, not through Xlib's error handler. A window opened anew is
// watched instead of the one before.
void WatchOwnWindow(SDL_Window* window);
// True once the watched window was destroyed: nothing may be drawn into it any more.
bool ForeignWindowGone();

}  // namespace platform
