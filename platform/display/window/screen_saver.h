// Holding the desktop's screen saver and power saving off, and letting them
// act again, through SDL and around what SDL 2 leaves undone.
#pragma once

#include <SDL.h>

namespace platform {

// Holds the desktop's screen saver and power saving off while `held` is true; lets them act again when it is false.
void HoldScreenSaverOff(SDL_Window* window, bool held);

}  // namespace platform
